/*
 * Checks the table-driven IMA4 decoder against the reference decoder, which decodes one code at a
 * time. RandomPackets makes packets of random bytes, SetHeader overwrites a packet's two-byte
 * header, and Samples turns decoded output back into signed values. One parameterised test covers
 * mono and stereo with 16-bit and 8-bit output. Other tests cover continuing or jumping between
 * calls, clamping of the step index, and the ends of the step table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/sound/ima4_decoder.h"
#include "core/sound/ima4_reference_decoder.h"
#include "platform/byte_fields.h"

namespace movielib::core::sound {
namespace {

using reference::ReferenceChannel;
using reference::ReferenceDecode;

// The fixed seed makes every run decode the same bytes; the headers stay random unless SetHeader
// replaces them.
std::vector<std::uint8_t> RandomPackets(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(34 * static_cast<std::size_t>(count));
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

void SetHeader(std::uint8_t* packet, int predictor, int index) {
  // The predictor keeps only its top nine bits and the index fills the low seven. For example,
  // 1200 & 0xFF80 = 1152, and -5000 is read back by the decoder as -5120.
  const int header = (predictor & 0xFF80) | index;
  platform::StoreBigEndianU16(packet, static_cast<std::uint16_t>(header));
}

// memcpy reads samples in native byte order, as the decoder wrote them; 8-bit output is read as
// signed top bytes.
std::vector<int> Samples(const std::vector<std::uint8_t>& out, bool sixteen) {
  std::vector<int> samples;
  if (sixteen) {
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
      std::int16_t value;
      std::memcpy(&value, out.data() + i, 2);
      samples.push_back(value);
    }
  } else {
    for (std::uint8_t byte : out) samples.push_back(static_cast<std::int8_t>(byte));
  }
  return samples;
}

struct DecodeCase {
  std::uint16_t channels;
  bool sixteen;
};

class Ima4Decode : public ::testing::TestWithParam<DecodeCase> {};

// Three packets (pairs) decoded in one call equal the reference decoder's
// samples, the first packet of each pair in the first slot of every frame;
// 8-bit output is each sample's top byte.
TEST_P(Ima4Decode, AgreesWithTheReferenceDecoder) {
  const auto [channels, sixteen] = GetParam();
  constexpr int kPackets = 3;
  std::vector<std::uint8_t> source = RandomPackets(kPackets * channels, 7u + channels);
  SetHeader(source.data(), 1200, 30);
  if (channels == 2) SetHeader(source.data() + 34, -5000, 50);

  ImaState state;
  // The buffer holds packets × 64 frames × channels × 1 or 2 bytes.
  std::vector<std::uint8_t> out(std::size_t{kPackets} * 64 * channels * (sixteen ? 2 : 1));
  DecodeIma4(state, channels, source.data(), kPackets, out.data(), sixteen);
  const std::vector<int> decoded = Samples(out, sixteen);

  for (int c = 0; c < channels; ++c) {
    ReferenceChannel reference;
    // Starting at 34 × c with a stride of 34 × channels, the reference walks only channel c's
    // packets of each pair.
    const std::vector<int> expected = ReferenceDecode(reference, source.data() + 34 * c, kPackets, 34u * channels);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // An arithmetic shift by 8 gives the same signed top byte as the decoder's sample >> 8.
      const int want = sixteen ? expected[i] : expected[i] >> 8;
      // Output frames interleave the channels, so channel c's sample i sits at i × channels + c.
      ASSERT_EQ(decoded[i * channels + c], want) << "channel " << c << " sample " << i;
    }
    // The running state left for the next buffer must also match.
    EXPECT_EQ(state.channels[c].predictor, reference.predictor);
    EXPECT_EQ(state.channels[c].index, reference.index);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Ima4Decode,
                         ::testing::Values(DecodeCase{1, true}, DecodeCase{1, false}, DecodeCase{2, true},
                                           DecodeCase{2, false}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                           return std::string(info.param.channels == 2 ? "Stereo" : "Mono") +
                                  (info.param.sixteen ? "To16" : "To8");
                         });

// A later call keeps its running state when the header agrees with it (same
// index, predictor within 127) and jumps to the header when it does not.
TEST(Ima4Decode, LaterBuffersContinueOrJumpByTheirHeader) {
  std::vector<std::uint8_t> first = RandomPackets(1, 3);
  // The first buffer fixes the state that each case below starts from.
  SetHeader(first.data(), 0, 20);
  ImaState state;
  std::vector<std::uint8_t> out(128);
  DecodeIma4(state, 1, first.data(), 1, out.data(), true);
  const ImaChannel reached = state.channels[0];

  struct Case {
    const char* name;
    int predictorOffset;
    int index;
    bool continues;
  };
  const Case cases[] = {
      {"close, same index", 100, reached.index, true},
      {"far, same index", 300, reached.index, false},
      {"close, other index", 0, (reached.index + 5) % 89, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case decodes from its own copy of the same reached state.
    ImaState again = state;
    std::vector<std::uint8_t> next = RandomPackets(1, 4);
    // Clamped so the offset predictor stays a 16-bit sample. Masking to 0xFF80 removes up to 127,
    // so an offset of 100 stays within 127 of the reached predictor, while 300 stays at least 173
    // away.
    const int headerPredictor = std::clamp(reached.predictor + c.predictorOffset, -32768, 32767);
    SetHeader(next.data(), headerPredictor, c.index);
    DecodeIma4(again, 1, next.data(), 1, out.data(), true);

    // Where the first sample starts from tells which way the decoder went.
    ReferenceChannel start = c.continues
                                 ? ReferenceChannel{reached.predictor, reached.index}
                                 : ReferenceChannel{static_cast<std::int16_t>(headerPredictor & 0xFF80), c.index};
    // The first sample is decoded from the start the decoder chose, so it tells whether the
    // decoder continued or jumped.
    EXPECT_EQ(Samples(out, true)[0], start.Decode(next[2] & 0xF));
    ReferenceChannel from{reached.predictor, reached.index};
    // The reference starts from the same reached state and makes its own choice from the header.
    const std::vector<int> expected = ReferenceDecode(from, next.data(), 1, 34);
    EXPECT_EQ(Samples(out, true), expected) << "the reference makes the same choice";
  }
}

// A header's seven-bit step index past the table's 89 rows decodes as the
// last row instead of reading beyond the tables.
TEST(Ima4Decode, AStepIndexPastTheTableCountsAsTheLast) {
  std::vector<std::uint8_t> packet = RandomPackets(1, 9);
  std::vector<std::uint8_t> clamped = packet;
  // 0x7F is 127, past the last row 88; both packets share the same codes and predictor, so equal
  // output shows the index was clamped.
  SetHeader(packet.data(), 256, 0x7F);
  SetHeader(clamped.data(), 256, 88);
  std::vector<std::uint8_t> out(128), expected(128);
  ImaState state, other;
  DecodeIma4(state, 1, packet.data(), 1, out.data(), true);
  DecodeIma4(other, 1, clamped.data(), 1, expected.data(), true);
  EXPECT_EQ(out, expected);
  // The stored index must also stay within the table.
  EXPECT_LE(state.channels[0].index, 88);
}

TEST(Ima4Decode, StepTableEnds) {
  EXPECT_EQ(Ima4Step(0), 7);
  EXPECT_EQ(Ima4Step(88), 32767);
}

}  // namespace
}  // namespace movielib::core::sound
