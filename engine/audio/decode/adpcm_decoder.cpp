/*
 * Decodes IMA ADPCM nibbles into 16-bit samples by stepping a per-channel predictor and step index
 * through a shared difference table. Open checks the output format, takes recorded positions from
 * the sound's `ADPC` chunk and acquires the table, and Decode only runs after it. Each Decode
 * either resumes from the caller's state block or seeks to a starting point and decodes forward to
 * the requested frame. It then decodes the frames asked for and writes the reached position back
 * into the block. Encoded bytes come through ReadStream's window of up to 4096 bytes, so
 * consecutive calls reuse bytes already read.
 */
#include "audio/decode/adpcm_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/decode/output_format_check.h"
#include "common/tag.h"

using vorlak::audio::decode::AdpcmNibbles;
using vorlak::audio::decode::DecodeAdpcmChannel;

namespace {

// Frames skipped per step while decoding up to a requested frame.
constexpr std::uint32_t kSkipFramesMono = 8192;
// At 2 bytes per output channel, both step sizes need 16384 bytes of scratch per step.
constexpr std::uint32_t kSkipFramesStereo = 4096;

}  // namespace

waveXDec* adpcmXDec::Create(waveXDecOwner* owner) { return new (std::nothrow) adpcmXDec(owner); }

AudioErr adpcmXDec::Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                         std::uint16_t* nativeOrder) {
  // Fails before any member changes, so a refused Open leaves the decoder as it was.
  if (!vorlak::audio::decode::IsPcmOutputFormat(format, {16})) return kSoundErrUnsupported;
  format_ = format;
  encodedLength_ = encodedLength;
  // Reopening drops the previous position and the read window, so nothing from an earlier sound
  // carries over.
  position_ = {};
  bufferFirstFrame_ = bufferFrames_ = 0;
  // Mono packs two frames into a byte; stereo packs one frame, both channels, into a byte.
  framesPerByte_ = format.channels == 1 ? 2 : 1;

  // The records are parsed into the decoder's own list, so the chunk itself
  // is not kept. They only save decoding time: records that do not fit the
  // sound are left out, and the sound still plays, seeking from its start.
  seekRecords_.clear();
  if (const vorlak::audio::container::SoundChunk* chunk = ClaimChunk(vorlak::MakeTag("ADPC"), false)) {
    std::uint16_t channels = 0;
    std::vector<vorlak::audio::container::AdpcmSeekRecord> records;
    // Records are used only when the table parses and matches this sound's channel count;
    // otherwise seekRecords_ stays empty.
    if (vorlak::audio::container::ParseAdpcmSeekTable(chunk->payload, channels, records) == 0 && channels == format.channels)
      seekRecords_ = std::move(records);
  }
  table_ = vorlak::audio::decode::AcquireAdpcmDifferenceTable();
  // Frame (4 bytes) plus predictor and step index (2 bytes each) per channel: 8 bytes for mono, 12
  // for stereo.
  stateSize_ = static_cast<std::uint16_t>(4 + 4 * format.channels);
  *stateSize = stateSize_;
  *nativeOrder = 1;
  return 0;
}

void adpcmXDec::LoadState(const void* state) {
  const auto* bytes = static_cast<const std::uint8_t*>(state);
  std::memcpy(&position_.frame, bytes, 4);
  for (std::uint16_t c = 0; c < format_.channels; ++c) {
    std::memcpy(&position_.channels[c].predictor, bytes + 4 + 4 * c, 2);
    std::memcpy(&position_.channels[c].stepIndex, bytes + 6 + 4 * c, 2);
    // A state block from outside may hold any step index, so it is clamped into the table before
    // use.
    position_.channels[c].stepIndex =
        std::clamp<std::int16_t>(position_.channels[c].stepIndex, 0, vorlak::audio::container::kAdpcmMaxStepIndex);
  }
}

void adpcmXDec::StoreState(void* state) const {
  auto* bytes = static_cast<std::uint8_t*>(state);
  std::memcpy(bytes, &position_.frame, 4);
  for (std::uint16_t c = 0; c < format_.channels; ++c) {
    std::memcpy(bytes + 4 + 4 * c, &position_.channels[c].predictor, 2);
    std::memcpy(bytes + 6 + 4 * c, &position_.channels[c].stepIndex, 2);
  }
}

// Moves to the best known starting point at or before frame: the current
// position when it is not past frame, else frame 0, advanced to the last
// recorded state not after frame.
void adpcmXDec::SeekTo(std::uint32_t frame) {
  // Decoding cannot run backwards, so a target before the current position restarts from frame 0
  // with zeroed channels.
  if (frame < position_.frame) position_ = {};
  for (const vorlak::audio::container::AdpcmSeekRecord& record : seekRecords_) {
    // Stopping at the first record past frame relies on the records being in ascending position
    // order.
    if (record.position > frame) break;
    // Records behind the current position are passed over. At frame 5000 with records at 4000 and
    // 6000, a request for 7000 jumps to 6000, while a request for 4500 resets to 0 and then takes
    // 4000.
    if (record.position >= position_.frame) {
      position_.frame = record.position;
      position_.channels = record.channels;
    }
  }
}

AudioErr adpcmXDec::SkipTo(std::uint32_t frame, std::uint8_t* destination, std::uint32_t destinationFrames) {
  const std::uint32_t stepFrames = format_.channels == 1 ? kSkipFramesMono : kSkipFramesStereo;
  while (position_.frame < frame) {
    // Skipping 15000 stereo frames runs in steps of 4096, 4096, 4096 and 2712.
    const std::uint32_t step = std::min(frame - position_.frame, stepFrames);
    std::uint8_t* into = destination;
    // Every step writes from the same start, and Decode later overwrites it with the requested
    // frames. A caller's buffer holding fewer frames than one step is replaced by scratch.
    if (destinationFrames < step) {
      scratch_.resize(std::size_t{stepFrames} * format_.blockAlign);
      into = scratch_.data();
    }
    if (const AudioErr error = DecodeForward(into, step)) return error;
  }
  return 0;
}

AudioErr adpcmXDec::ReadStream(std::span<const std::uint8_t>& bytes) {
  std::uint32_t frame = position_.frame;
  // Two mono frames share a byte, so the window is addressed at the even frame that starts the
  // byte.
  if (framesPerByte_ == 2) frame &= ~1u;
  // Computed in 64 bits so that a window near the top of the 32-bit frame range cannot wrap.
  const std::uint64_t bufferEnd = std::uint64_t{bufferFirstFrame_} + bufferFrames_;
  if (frame >= bufferFirstFrame_ && frame < bufferEnd) {
    const std::uint32_t skip = (frame - bufferFirstFrame_) / framesPerByte_;
    // The window already holds the frame, so the rest of it is handed out from the byte holding
    // that frame, without another read.
    bytes = std::span<const std::uint8_t>(buffer_).subspan(skip, bufferFrames_ / framesPerByte_ - skip);
    return 0;
  }
  bufferFirstFrame_ = frame;
  bufferFrames_ = 0;
  const std::uint32_t byteOffset = frame / framesPerByte_;
  // An empty span tells DecodeForward that the encoded data has run out.
  if (byteOffset >= encodedLength_) {
    bytes = {};
    return 0;
  }
  // Mono frame 9000 with 10000 encoded bytes reads min(4096, 5500) = 4096 bytes from byte 4500,
  // covering frames 9000 to 17191.
  const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(kReadBufferSize, encodedLength_ - byteOffset));
  if (const AudioErr error = ReadSource(buffer_.data(), count, byteOffset)) return error;
  bufferFrames_ = count * framesPerByte_;
  bytes = std::span<const std::uint8_t>(buffer_).first(count);
  return 0;
}

AudioErr adpcmXDec::DecodeForward(std::uint8_t* destination, std::uint32_t frames) {
  const bool mono = format_.channels == 1;
  while (frames > 0) {
    std::span<const std::uint8_t> bytes;
    if (const AudioErr error = ReadStream(bytes)) return error;
    // No bytes left before the frames asked for: the encoded data is short.
    if (bytes.empty()) return kSoundErrNotContainer;
    // A mono position at an odd frame begins in the low nibble, so that byte's high nibble is not
    // offered. At frame 3 with a 4-byte window from byte 1, this gives 8 - 1 = 7 frames.
    const bool startsLow = mono && (position_.frame & 1) != 0;
    const std::size_t available = bytes.size() * framesPerByte_ - (startsLow ? 1 : 0);
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(available, frames));
    if (mono) {
      DecodeAdpcmChannel(*table_, AdpcmNibbles{bytes.data(), false, startsLow}, count, destination, 2,
                         position_.channels[0]);
    } else {
      // Both channels walk the same bytes: channel 0 reads the high nibble and channel 1 the low
      // one, each writing every 4th byte of the interleaved output.
      for (int c = 0; c < 2; ++c)
        DecodeAdpcmChannel(*table_, AdpcmNibbles{bytes.data(), true, c == 1}, count, destination + 2 * c, 4,
                           position_.channels[c]);
    }
    position_.frame += count;
    destination += std::size_t{count} * format_.blockAlign;
    frames -= count;
  }
  return 0;
}

AudioErr adpcmXDec::Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void* state) {
  // table_ is only set by Open, so Decode before a successful Open is refused.
  if (!table_) return kSoundErrUnsupported;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint32_t stateFrame = 0;
  // The first 4 bytes of the state block are the frame at which it was stored.
  if (state != nullptr) std::memcpy(&stateFrame, state, 4);
  // The state is resumed only when it was stored at exactly this frame. Frame 0 always takes the
  // seek path, which starts from zero.
  if (startFrame != 0 && state != nullptr && startFrame == stateFrame) {
    LoadState(state);
  } else {
    SeekTo(startFrame);
    if (const AudioErr error = SkipTo(startFrame, out, frames)) return error;
  }
  if (const AudioErr error = DecodeForward(out, frames)) return error;
  // Storing the reached position lets a call at the next frame resume without seeking.
  if (state != nullptr) StoreState(state);
  return 0;
}
