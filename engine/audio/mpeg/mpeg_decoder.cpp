/*
 * Decodes an MPEG stream into PCM for the wave decoder interface, pulling encoded bytes from the
 * source through ReadEncoded and holding one decoded chunk in buffer_. Open checks the output
 * format, builds the frame decoder and decodes the first chunk to show the stream decodes. Decode
 * can serve any start frame: total_ counts the frames before the buffered chunk and buffered_ its
 * frames. A request before total_ restarts from the beginning, and later requests decode forward
 * chunk by chunk.
 */
#include "audio/mpeg/mpeg_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "audio/decode/output_format_check.h"

namespace {

using namespace vorlak::audio::mpeg;

// Two Layer II frames.
constexpr std::uint32_t kBufferFrames = 2304;

// kMpegClipped is accepted here as well as kMpegOk.
bool FirstFrameDecoded(int answer) { return answer == kMpegOk || answer == kMpegClipped; }

}  // namespace

waveXDec* mpegXDec::Create(waveXDecOwner* owner) { return new (std::nothrow) mpegXDec(owner); }

waveXDec* audioMakeMpegDecoder(waveXDecOwner* owner) { return mpegXDec::Create(owner); }

int mpegXDec::ReadEncoded(std::uint8_t* buffer, std::uint32_t* count) {
  *count = std::min(*count, encodedLength_ - readPosition_);
  if (*count == 0) return kMpegOk;
  if (ReadSource(buffer, *count, readPosition_) != 0) {
    *count = 0;
    return kMpegErrRead;
  }
  readPosition_ += *count;
  return kMpegOk;
}

AudioErr mpegXDec::Open(const WaveOutputFormat& format, std::uint32_t encodedLength, std::uint16_t* stateSize,
                        std::uint16_t* nativeOrder) {
  if (!vorlak::audio::decode::IsPcmOutputFormat(format, {8, 16})) return kSoundErrUnsupported;
  format_ = format;
  encodedLength_ = encodedLength;
  readPosition_ = 0;
  *stateSize = 0;
  *nativeOrder = 1;

  FrameDecoderConfig config;
  config.sampleSize = format.bitsPerSample == 16 ? 1 : 0;
  config.routing = format.channels == 1 ? kRouteToMono : kRouteToStereo;
  config.enabled = 1;
  frames_ = FrameDecoder::Make(config, [this](std::uint8_t* buffer, std::uint32_t* count) {
    return ReadEncoded(buffer, count);
  });
  if (!frames_) return kSoundErrMpegDecode;
  // Room for kBufferFrames output frames of blockAlign bytes each.
  buffer_.reset(new (std::nothrow) std::uint8_t[std::size_t{format.blockAlign} * kBufferFrames]);
  if (!buffer_) {
    frames_.reset();
    return kSoundErrNoMemory;
  }
  total_ = buffered_ = 0;
  // A stream whose first frame fails to decode is refused at open.
  return FirstFrameDecoded(DecodeIntoBuffer()) ? 0 : kSoundErrMpegDecode;
}

void mpegXDec::Restart() {
  readPosition_ = 0;
  frames_->Reset();
  total_ = buffered_ = 0;
}

int mpegXDec::DecodeIntoBuffer() {
  std::uint32_t count = 0;
  const int answer = frames_->DecodeFrame(buffer_.get(), &count);
  buffered_ = count;
  return answer;
}

AudioErr mpegXDec::Decode(void* destination, std::uint32_t frames, std::uint32_t startFrame, void*) {
  if (!frames_ || !buffer_) return kSoundErrMpegDecode;
  // Decoding runs forward only, so a backward seek starts over.
  if (startFrame < total_) Restart();
  const std::size_t frameBytes = format_.blockAlign;
  auto* out = static_cast<std::uint8_t*>(destination);
  std::uint64_t position = startFrame;
  std::uint32_t copied = 0;
  while (copied < frames) {
    // Example: with total_ 1152, buffered_ 1152 and position 2400, the chunk ends at 2304, so
    // total_ becomes 2304, the next chunk is decoded and the offset is 96.
    while (position >= std::uint64_t{total_} + buffered_) {
      total_ += buffered_;
      DecodeIntoBuffer();
      if (buffered_ == 0) {
        // A stream whose header promises more frames than it holds ends
        // at its last frame: the rest is silence, not a failure.
        if (!frames_->Ended()) return kSoundErrMpegDecode;
        // 8-bit PCM is unsigned, with silence at 0x80; 16-bit silence is 0.
        std::memset(out + copied * frameBytes, format_.bitsPerSample == 8 ? 0x80 : 0,
                    (frames - copied) * frameBytes);
        return 0;
      }
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(position - total_);
    // Copies up to the end of the chunk or of the request, whichever comes first.
    const std::uint32_t count = std::min(buffered_ - offset, frames - copied);
    std::memcpy(out + copied * frameBytes, buffer_.get() + offset * frameBytes, count * frameBytes);
    copied += count;
    position += count;
  }
  return 0;
}
