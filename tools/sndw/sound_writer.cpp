/*
 * Builds the byte images of WAVE and MIDI resources. Pcm8Sound, Pcm16Sound, AdpcmSound and
 * MpegSound fill a WaveParts with format fields and encoded sample bytes, and AdpcmSound can also
 * add an ADPC chunk of decoder states; WriteWave then serializes those parts. Both writers open a
 * VRLK container whose size field starts at zero, append chunks as a fourcc, a 32-bit length and
 * the payload, then patch the size. StartContainer and FinishContainer must therefore bracket
 * every chunk write. Multi-byte fields go through BigEndianWriter.
 */
#include "sound_writer.h"

#include <algorithm>

#include "audio/container/adpcm_seek_table.h"
#include "audio/container/sound_chunk.h"
#include "audio/container/wave_container.h"
#include "audio/decode/adpcm_table.h"
#include "common/big_endian.h"

namespace sndw {
namespace {

using vorlak::BigEndianWriter;
using vorlak::audio::container::AdpcmChannelState;

bool ValidFourcc(const std::string& fourcc) { return fourcc.size() == 4; }

// The length field holds the unpadded payload size; the pad byte is added only when padToEven is
// set and the size is odd.
void WriteChunk(BigEndianWriter& out, const std::string& fourcc, std::span<const std::uint8_t> payload, bool padToEven) {
  out.Bytes(fourcc.data(), 4);
  out.U32(static_cast<std::uint32_t>(payload.size()));
  out.Bytes(payload.data(), payload.size());
  if (padToEven && payload.size() % 2 != 0) out.U8(0);
}

// Starts a container; its size is patched by FinishContainer.
BigEndianWriter StartContainer(const char* form) {
  BigEndianWriter out;
  out.Bytes("VRLK", 4);
  // This placeholder at offset 4 is overwritten by FinishContainer.
  out.U32(0);
  out.Bytes(form, 4);
  return out;
}

std::vector<std::uint8_t> FinishContainer(BigEndianWriter& out) {
  // The size counts everything after the 8-byte "VRLK"+size header, the form included; a 100-byte
  // result stores 92.
  out.PatchU32(4, static_cast<std::uint32_t>(out.Size() - 8));
  return out.Take();
}

// Each entry is a position, a length byte and the name, zero-filled up to CueEntrySize. Too many
// cues or a name over 255 bytes gives nothing, since the count and length fields could not hold
// them.
std::optional<std::vector<std::uint8_t>> CuePayload(const std::vector<Cue>& cues) {
  if (cues.size() > 0xFFFF) return std::nullopt;
  BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(cues.size()));
  for (const Cue& cue : cues) {
    if (cue.name.size() > 255) return std::nullopt;
    const auto length = static_cast<std::uint32_t>(cue.name.size());
    out.U32(cue.position);
    out.U8(static_cast<std::uint8_t>(length));
    out.Bytes(cue.name.data(), length);
    // 5 is the 4-byte position plus the length byte.
    out.Zeros(vorlak::audio::container::CueEntrySize(length) - (5 + length));
  }
  return out.Take();
}

// One sample through the encoder: the nibble that best approaches it, with
// the channel's state advanced exactly as the decoder will advance it.
std::uint8_t EncodeSample(const vorlak::audio::decode::AdpcmDifferenceTable& table, std::int16_t sample,
                          AdpcmChannelState& state) {
  // Bit 3 holds the sign; bits 2, 1 and 0 measure the magnitude in units of step, step/2 and
  // step/4. With step 16 and a difference of -21, the nibble is 8|4, leaving 5, which is under 8
  // but at least 4, so the nibble ends as 13.
  const std::int32_t step = vorlak::audio::decode::AdpcmStep(state.stepIndex);
  std::int32_t difference = sample - state.predictor;
  std::uint8_t nibble = 0;
  if (difference < 0) {
    nibble = 8;
    difference = -difference;
  }
  if (difference >= step) {
    nibble |= 4;
    difference -= step;
  }
  if (difference >= step >> 1) {
    nibble |= 2;
    difference -= step >> 1;
  }
  if (difference >= step >> 2) nibble |= 1;
  // The predictor is advanced from the decoder's difference table, not from the leftover
  // difference, so encoder and decoder stay in step; it is clamped to the 16-bit range.
  const std::int32_t predictor = state.predictor + table[state.stepIndex * 16 + nibble];
  state.predictor = static_cast<std::int16_t>(std::clamp<std::int32_t>(predictor, -32768, 32767));
  state.stepIndex = static_cast<std::int16_t>(vorlak::audio::decode::AdpcmNextStepIndex(state.stepIndex, nibble));
  return nibble;
}

WaveParts BaseParts(std::uint16_t rate, std::uint8_t channels, std::uint8_t bits, std::uint16_t encoding,
                    std::uint32_t frames) {
  WaveParts parts;
  parts.rate = rate;
  parts.channels = channels;
  parts.bits = bits;
  parts.encoding = encoding;
  parts.frames = frames;
  return parts;
}

// A trailing partial frame is dropped: 5 samples in stereo give 2 frames.
std::uint32_t FrameCount(std::size_t samples, std::uint8_t channels) {
  return channels == 0 ? 0 : static_cast<std::uint32_t>(samples / channels);
}

}  // namespace

WaveParts Pcm8Sound(std::uint16_t rate, std::uint8_t channels, std::span<const std::uint8_t> samples) {
  WaveParts parts = BaseParts(rate, channels, 8, vorlak::audio::container::kEncodingPcm, FrameCount(samples.size(), channels));
  parts.encoded.assign(samples.begin(), samples.end());
  return parts;
}

WaveParts Pcm16Sound(std::uint16_t rate, std::uint8_t channels, std::span<const std::int16_t> samples) {
  WaveParts parts = BaseParts(rate, channels, 16, vorlak::audio::container::kEncodingPcm, FrameCount(samples.size(), channels));
  BigEndianWriter out;
  for (const std::int16_t sample : samples) out.I16(sample);
  parts.encoded = out.Take();
  return parts;
}

WaveParts AdpcmSound(std::uint16_t rate, std::uint8_t channels, std::span<const std::int16_t> samples,
                     std::uint32_t recordEvery) {
  const std::uint32_t frames = FrameCount(samples.size(), channels);
  WaveParts parts = BaseParts(rate, channels, 16, vorlak::audio::container::kEncodingImaAdpcm, frames);
  const auto table = vorlak::audio::decode::AcquireAdpcmDifferenceTable();
  // Both channels start from value-initialized states.
  std::array<AdpcmChannelState, 2> states{};
  std::vector<vorlak::audio::container::AdpcmSeekRecord> records;
  std::vector<std::uint8_t>& encoded = parts.encoded;
  for (std::uint32_t frame = 0; frame < frames; ++frame) {
    // A record holds the state before its frame is encoded, so decoding can begin at that frame;
    // frame 0 is skipped because it starts from the initial state.
    if (recordEvery != 0 && frame != 0 && frame % recordEvery == 0) records.push_back({frame, states});
    if (channels == 2) {
      const std::uint8_t left = EncodeSample(*table, samples[2 * frame], states[0]);
      const std::uint8_t right = EncodeSample(*table, samples[2 * frame + 1], states[1]);
      // Stereo gives one byte per frame, left channel in the high nibble.
      encoded.push_back(static_cast<std::uint8_t>(left << 4 | right));
    } else {
      const std::uint8_t nibble = EncodeSample(*table, samples[frame], states[0]);
      // Mono packs two frames per byte, the even frame in the high nibble; with an odd frame count
      // the last low nibble stays 0.
      if (frame % 2 == 0) encoded.push_back(static_cast<std::uint8_t>(nibble << 4));
      else encoded.back() |= nibble;
    }
  }
  if (recordEvery != 0) {
    BigEndianWriter out;
    // The count is capped at 65535, and the loop below stops at the same bound, so the count
    // matches the records written.
    out.U16(static_cast<std::uint16_t>(std::min<std::size_t>(records.size(), 0xFFFF)));
    out.U16(channels);
    for (std::size_t i = 0; i < records.size() && i < 0xFFFF; ++i) {
      out.U32(records[i].position);
      for (std::uint8_t c = 0; c < channels; ++c) {
        out.I16(records[i].channels[c].predictor);
        out.I16(records[i].channels[c].stepIndex);
      }
    }
    // Stored in parts.chunks, so WriteWave places it before Data.
    parts.chunks.push_back({"ADPC", out.Take()});
  }
  return parts;
}

WaveParts MpegSound(std::uint16_t rate, std::uint8_t channels, std::uint32_t frames, std::vector<std::uint8_t> payload) {
  WaveParts parts = BaseParts(rate, channels, 16, vorlak::audio::container::kEncodingMpegAudio, frames);
  parts.encoded = std::move(payload);
  return parts;
}

std::optional<std::vector<std::uint8_t>> WriteWave(const WaveParts& parts) {
  BigEndianWriter out = StartContainer("WAVE");
  if (!parts.cues.empty()) {
    const auto cues = CuePayload(parts.cues);
    if (!cues) return std::nullopt;
    WriteChunk(out, "Cue#", *cues, false);
  }
  for (const Chunk& chunk : parts.chunks) {
    if (!ValidFourcc(chunk.fourcc)) return std::nullopt;
    WriteChunk(out, chunk.fourcc, chunk.payload, false);
  }
  // The Data header takes 20 bytes ahead of the encoded samples, and the loop fields are always
  // written; a count of 0 means no loop.
  BigEndianWriter data;
  data.U16(parts.rate);
  data.U32(parts.frames);
  data.U8(parts.bits);
  data.U8(parts.channels);
  data.U16(parts.encoding);
  data.U16(parts.loop.count);
  data.U32(parts.loop.start);
  data.U32(parts.loop.end);
  data.Bytes(parts.encoded.data(), parts.encoded.size());
  WriteChunk(out, "Data", data.Data(), false);
  return FinishContainer(out);
}

std::optional<std::vector<std::uint8_t>> WriteMidi(const MidiParts& parts) {
  BigEndianWriter out = StartContainer("MIDI");
  BigEndianWriter header;
  header.U16(parts.format);
  // A given trackCount is written as is, even when it differs from the number of tracks.
  header.U16(parts.trackCount.value_or(static_cast<std::uint16_t>(parts.tracks.size())));
  header.U16(parts.division);
  WriteChunk(out, "MThd", header.Data(), true);
  const auto writeMap = [&out](const char* fourcc, const std::optional<std::vector<MidiMapEntry>>& map) {
    // An absent map writes no chunk, while an empty map still writes a chunk with a count of 0.
    if (!map) return;
    BigEndianWriter payload;
    payload.U16(static_cast<std::uint16_t>(map->size()));
    for (const MidiMapEntry& entry : *map) {
      payload.U16(entry.number);
      payload.U16(entry.channelMask);
    }
    WriteChunk(out, fourcc, payload.Data(), true);
  };
  writeMap("Prg#", parts.programMap);
  writeMap("Key#", parts.keyMap);
  for (const Chunk& chunk : parts.chunks) {
    if (!ValidFourcc(chunk.fourcc)) return std::nullopt;
    WriteChunk(out, chunk.fourcc, chunk.payload, true);
  }
  // Tracks come last, in the order given.
  for (const std::vector<std::uint8_t>& track : parts.tracks) WriteChunk(out, "MTrk", track, true);
  return FinishContainer(out);
}

}  // namespace sndw
