// The ADPCM decoder against a plain IMA ADPCM decoder written here, sample
// for sample: from the start, from odd frames, across calls, through the
// recorded states, and on short or damaged data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/memory_sound.h"
#include "common/big_endian.h"
#include "sound_writer.h"

namespace vorlak::audio::decode {
namespace {

// ---- Reference: the textbook IMA ADPCM step --------------------------------
constexpr int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,    31,
    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,   130,   143,
    157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,   544,   598,   658,
    724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,
    3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487, 12635, 13899,
    15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The step index changes by this amount per nibble; the sign bit (8) does not affect it, so both
// halves match.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct RefChannel {
  int predictor = 0;
  int index = 0;
};

// At index 0 (step 7), nibble 5 gives 7 >> 3 = 0, plus 7 for bit 4, plus 7 >> 2 = 1 for bit 1. The
// predictor rises by 8 and the index moves to 4; nibble 13 subtracts the same 8.
std::int16_t RefStep(RefChannel& channel, int nibble) {
  const int step = kSteps[channel.index];
  int difference = step >> 3;
  if (nibble & 4) difference += step;
  if (nibble & 2) difference += step >> 1;
  if (nibble & 1) difference += step >> 2;
  channel.predictor += (nibble & 8) ? -difference : difference;
  // The predictor and the step index are both clamped, and the decoder has to match this at the
  // limits.
  channel.predictor = std::clamp(channel.predictor, -32768, 32767);
  channel.index = std::clamp(channel.index + kIndexTable[nibble], 0, 88);
  return static_cast<std::int16_t>(channel.predictor);
}

// Interleaved samples of frames [start, start + count) decoded from the
// given states at start.
std::vector<std::int16_t> RefDecode(const std::vector<std::uint8_t>& encoded, int channels, std::uint32_t start,
                                    std::uint32_t count, std::array<RefChannel, 2> states = {}) {
  std::vector<std::int16_t> out;
  for (std::uint32_t frame = start; frame < start + count; ++frame) {
    if (channels == 1) {
      // Mono frame f lives in byte f / 2, with even frames in the high nibble; at() throws for a
      // frame past the encoded bytes.
      const std::uint8_t byte = encoded.at(frame / 2);
      out.push_back(RefStep(states[0], frame % 2 == 0 ? byte >> 4 : byte & 15));
    } else {
      const std::uint8_t byte = encoded.at(frame);
      out.push_back(RefStep(states[0], byte >> 4));
      out.push_back(RefStep(states[1], byte & 15));
    }
  }
  return out;
}

// ---- Fixtures --------------------------------------------------------------
// A tone with noise and full-scale jumps, so the predictor meets its limits.
std::vector<std::int16_t> Signal(std::uint32_t frames, int channels) {
  std::vector<std::int16_t> samples;
  // A fixed seed makes every run build the same samples.
  std::uint32_t seed = 99;
  for (std::uint32_t i = 0; i < frames * channels; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // A square wave of 12000 that flips sign every 40 samples.
    const int tone = static_cast<int>(12000 * ((i / 40) % 2 ? 1 : -1));
    const int noise = static_cast<int>(seed >> 20) - 2048;
    // In every fifth block of 997 samples, the value alternates between the full-scale extremes
    // every 3 samples.
    const int value = (i / 997) % 5 == 4 ? ((i / 3) % 2 ? 32767 : -32768) : tone + noise;
    samples.push_back(static_cast<std::int16_t>(std::clamp(value, -32768, 32767)));
  }
  return samples;
}

std::vector<std::uint8_t> Resource(const sndw::WaveParts& parts) {
  const auto bytes = sndw::WriteWave(parts);
  // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that returns a
  // value; a failed write yields an empty vector.
  EXPECT_TRUE(bytes);
  return bytes.value_or(std::vector<std::uint8_t>{});
}

// Random nibbles rather than encoder output: every nibble value and both
// clamps of the predictor and the step index occur.
sndw::WaveParts RandomAdpcm(int channels, std::uint32_t frames) {
  sndw::WaveParts parts;
  parts.channels = static_cast<std::uint8_t>(channels);
  parts.encoding = container::kEncodingImaAdpcm;
  parts.frames = frames;
  std::uint32_t seed = 7;
  // Mono needs half a byte per frame, rounded up: 20001 frames take 10001 bytes, the last low
  // nibble unused.
  for (std::uint32_t i = 0; i < (channels == 1 ? (frames + 1) / 2 : frames); ++i) {
    seed = seed * 1103515245u + 12345u;
    parts.encoded.push_back(static_cast<std::uint8_t>(seed >> 16));
  }
  return parts;
}

std::vector<std::int16_t> Decode(MemorySound& sound, std::uint32_t start, std::uint32_t frames,
                                 std::vector<std::uint8_t>* state = nullptr, AudioErr expected = 0) {
  std::vector<std::int16_t> out(std::size_t{frames} * sound.format.channels);
  // Without a caller's state a zeroed block is passed; its stored frame is 0, so the decoder never
  // resumes from it and seeks from its own position.
  std::vector<std::uint8_t> scratch(sound.stateSize);
  EXPECT_EQ(sound.decoder->Decode(out.data(), frames, start, state ? state->data() : scratch.data()), expected);
  return out;
}

std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& all, int channels, std::uint32_t start,
                                std::uint32_t frames) {
  // Samples are interleaved, so frame f starts at sample f times channels.
  return {all.begin() + start * channels, all.begin() + (start + frames) * channels};
}

TEST(AdpcmDecoder, MatchesTheTextbookDecoderSampleForSample) {
  for (const int channels : {1, 2}) {
    for (const bool random : {false, true}) {
      // An odd frame count leaves the last mono byte half used.
      const std::uint32_t frames = 20001;
      const sndw::WaveParts parts = random ? RandomAdpcm(channels, frames)
                                           : sndw::AdpcmSound(22050, static_cast<std::uint8_t>(channels),
                                                              Signal(frames, channels), 0);
      const auto resource = Resource(parts);
      MemorySound sound;
      ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
      EXPECT_EQ(sound.stateSize, 4 + 4 * channels);
      EXPECT_EQ(sound.nativeOrder, 1);
      EXPECT_EQ(Decode(sound, 0, frames), RefDecode(parts.encoded, channels, 0, frames))
          << channels << " channels, random " << random;
    }
  }
}

TEST(AdpcmDecoder, EncoderOutputFollowsTheSignal) {
  const auto samples = Signal(4000, 1);
  const sndw::WaveParts parts = sndw::AdpcmSound(22050, 1, samples, 0);
  const auto decoded = RefDecode(parts.encoded, 1, 0, 4000);
  // Away from the full-scale jumps the encoder tracks the tone closely.
  long long error = 0;
  // Mean absolute error over samples 100 to 899, well before the first full-scale block at sample
  // 3988.
  for (std::size_t i = 100; i < 900; ++i) error += std::abs(decoded[i] - samples[i]);
  EXPECT_LT(error / 800, 1500);
}

TEST(AdpcmDecoder, MonoFromAnOddFrameStartsWithTheLowNibble) {
  const sndw::WaveParts parts = RandomAdpcm(1, 64);
  const auto resource = Resource(parts);
  MemorySound sound;
  ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
  const auto all = RefDecode(parts.encoded, 1, 0, 64);
  // A fresh decoder asked for frame 3 decodes frames 0-2 first, then starts
  // its output at the low nibble of byte 1.
  EXPECT_EQ(Decode(sound, 3, 20), Slice(all, 1, 3, 20));
  // Handed the state at frame 3, another decoder starts at byte 1 directly.
  std::vector<std::uint8_t> state(sound.stateSize);
  // Decoding frames 0 to 2 leaves the state stored at frame 3.
  Decode(sound, 0, 3, &state);
  MemorySound fresh;
  ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, fresh), 0);
  EXPECT_EQ(Decode(fresh, 3, 20, &state), Slice(all, 1, 3, 20));
  // Byte 1 holds frames 2 and 3, so nothing before it was read.
  EXPECT_EQ(fresh.owner.LowestOffsetRead(), 1u);
}

TEST(AdpcmDecoder, ConsecutiveCallsContinueWhereTheLastLeftOff) {
  for (const int channels : {1, 2}) {
    const sndw::WaveParts parts = RandomAdpcm(channels, 2000);
    const auto resource = Resource(parts);
    MemorySound whole, pieces, handedOver;
    ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, whole), 0);
    ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, pieces), 0);
    ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, handedOver), 0);
    const auto expected = Decode(whole, 0, 2000);
    std::vector<std::uint8_t> state(pieces.stateSize);
    auto first = Decode(pieces, 0, 1000, &state);
    // Resumes from the state that the first call stored at frame 1000.
    const auto second = Decode(pieces, 1000, 1000, &state);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, expected);
    // The state alone carries the position: a fresh decoder continues from it
    // without reading what lies before.
    Decode(pieces, 0, 1000, &state);
    EXPECT_EQ(Decode(handedOver, 1000, 1000, &state), Slice(expected, channels, 1000, 1000));
    // Frame 1000 starts at byte 500 in mono and at byte 1000 in stereo.
    EXPECT_EQ(handedOver.owner.LowestOffsetRead(), static_cast<std::uint32_t>(channels == 1 ? 500 : 1000));
  }
}

TEST(AdpcmDecoder, RecordedStatesGiveTheSameSamplesAsDecodingFromTheStart) {
  for (const int channels : {1, 2}) {
    const std::uint32_t frames = 30000;
    const sndw::WaveParts parts =
        sndw::AdpcmSound(22050, static_cast<std::uint8_t>(channels), Signal(frames, channels), 1000);
    // The writer's single extra chunk holds the recorded states that the reads below start from.
    ASSERT_EQ(parts.chunks.size(), 1u);
    const auto resource = Resource(parts);
    const auto all = RefDecode(parts.encoded, channels, 0, frames);
    MemorySound sound;
    ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
    EXPECT_EQ(Decode(sound, 17321, 500), Slice(all, channels, 17321, 500));
    const std::uint32_t bytesPerFrameDivisor = channels == 1 ? 2 : 1;
    EXPECT_EQ(sound.owner.LowestOffsetRead(), 17000 / bytesPerFrameDivisor);  // from the record at 17000
    // Backwards: restarts from the nearest record before the request.
    EXPECT_EQ(Decode(sound, 2999, 3000), Slice(all, channels, 2999, 3000));
    // The decoder stood at frame 17821, past 2999, so it reset and took the record at 2000, the
    // last one not after 2999; in mono that is byte 1000.
    EXPECT_EQ(sound.owner.LowestOffsetRead(), 2000 / bytesPerFrameDivisor);
    // A record exactly at the request, and the last frames.
    EXPECT_EQ(Decode(sound, 29000, 1000), Slice(all, channels, 29000, 1000));
  }
}

TEST(AdpcmDecoder, WithoutRecordsAnEarlierFrameRestartsFromZero) {
  const sndw::WaveParts parts = RandomAdpcm(2, 20000);
  const auto resource = Resource(parts);
  const auto all = RefDecode(parts.encoded, 2, 0, 20000);
  MemorySound sound;
  ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
  EXPECT_EQ(Decode(sound, 15000, 100), Slice(all, 2, 15000, 100));  // skips more than one step of frames
  // Frame 10 lies behind 15100, and with no records the decoder restarts from byte 0.
  EXPECT_EQ(Decode(sound, 10, 5), Slice(all, 2, 10, 5));
  EXPECT_EQ(sound.owner.LowestOffsetRead(), 0u);
}

std::vector<std::uint8_t> AdpcChunk(std::uint16_t channels, std::uint32_t position, std::int16_t predictor,
                                    std::int16_t index) {
  BigEndianWriter out;
  // A record count of 1, then the channel count and the record's frame.
  out.U16(1);
  out.U16(channels);
  out.U32(position);
  for (int c = 0; c < channels; ++c) {
    // Every channel gets the same predictor and step index.
    out.I16(predictor);
    out.I16(index);
  }
  return out.Take();
}

TEST(AdpcmDecoder, RecordedStepIndexOutsideTheTableIsClamped) {
  sndw::WaveParts parts = RandomAdpcm(1, 400);
  parts.chunks.push_back({"ADPC", AdpcChunk(1, 100, 1234, 200)});
  const auto resource = Resource(parts);
  MemorySound sound;
  ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
  // The record's step index of 200 decodes as 88, the table's last entry, while its predictor 1234
  // is kept.
  EXPECT_EQ(Decode(sound, 100, 300), RefDecode(parts.encoded, 1, 100, 300, {RefChannel{1234, 88}, {}}));
}

TEST(AdpcmDecoder, EncodedDataEndingEarlyIsAnErrorNotALoop) {
  sndw::WaveParts parts = RandomAdpcm(1, 200);
  parts.frames = 100000;  // the header claims far more than the 100 bytes hold
  const auto resource = Resource(parts);
  MemorySound sound;
  ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
  // 201 frames need 101 bytes, one more than the data holds.
  Decode(sound, 0, 201, nullptr, kSoundErrNotContainer);
  // Frame 50000 lies at byte 25000, far past the data.
  Decode(sound, 50000, 10, nullptr, kSoundErrNotContainer);
  // Everything the data does hold still decodes, to its very last nibble.
  EXPECT_EQ(Decode(sound, 0, 200), RefDecode(parts.encoded, 1, 0, 200));
}

TEST(AdpcmDecoder, OpenRefusesOutputOtherThanSixteenBits) {
  sndw::WaveParts eightBit = RandomAdpcm(1, 10);
  eightBit.bits = 8;
  const auto resource = Resource(eightBit);
  MemorySound sound;
  // 8-bit output is refused at open.
  EXPECT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), kSoundErrUnsupported);
}

// Records that do not fit the sound are left out: it plays all the same,
// every seek decoding from the start.
TEST(AdpcmDecoder, RecordsThatDoNotFitTheSoundAreLeftOut) {
  struct Case {
    const char* what;
    int channels;
    std::vector<std::uint8_t> records;
  };
  std::vector<std::uint8_t> extraByte = AdpcChunk(1, 100, 1234, 20);
  extraByte.push_back(0);
  // The raw cases are a record count of 9 for 2 channels with a single byte after it, and a count
  // of 0 for 3 channels.
  const Case cases[] = {
      {"records for another channel count", 1, AdpcChunk(2, 100, 1234, 20)},
      {"mono records in a stereo sound", 2, AdpcChunk(1, 100, 1234, 20)},
      {"record count past the chunk", 2, {0, 9, 0, 2, 1}},
      {"bytes after the records", 1, extraByte},
      {"three channels", 1, {0, 0, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sndw::WaveParts parts = RandomAdpcm(c.channels, 400);
    parts.chunks.push_back({"ADPC", c.records});
    const auto resource = Resource(parts);
    MemorySound sound;
    ASSERT_EQ(OpenMemorySound(resource, &adpcmXDec::Create, sound), 0);
    // The reference is decoded from frame 0 with no records and then sliced at frame 200.
    EXPECT_EQ(Decode(sound, 200, 100), Slice(RefDecode(parts.encoded, c.channels, 0, 300), c.channels, 200, 100));
    // Offset 0 shows that the decode began at the start and not at a record.
    EXPECT_EQ(sound.owner.LowestOffsetRead(), 0u);
  }
}

}  // namespace
}  // namespace vorlak::audio::decode
