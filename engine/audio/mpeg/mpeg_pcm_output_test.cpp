/*
 * Pins the PCM conversions' rounding, clip counts and 8-bit offset case by case, which routing
 * bytes RoutingCode::From accepts, and the interleaved layouts WritePcm writes for each route from
 * one- and two-channel input.
 */
#include "audio/mpeg/mpeg_pcm_output.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlak::audio::mpeg {
namespace {

// The clip count follows the rounded value: -32768.4 rounds to -32768.9 and clamps to -32768
// uncounted, while -32768.5 reaches -32769 and counts.
TEST(MpegPcmOutput, SixteenBitRoundsHalfAwayFromZeroAndCountsClips) {
  const struct {
    float in;
    std::int16_t out;
    std::uint32_t clipped;
  } cases[] = {
      {0.5f, 1, 0},         {0.49f, 0, 0},          {-0.5f, -1, 0},         {-0.49f, 0, 0},
      {0.0f, 0, 0},         {1234.5f, 1235, 0},     {-1234.5f, -1235, 0},   {32767.4f, 32767, 0},
      {32767.5f, 32767, 1}, {-32768.4f, -32768, 0}, {-32768.5f, -32768, 1}, {1.0e12f, 32767, 1},
      {-1.0e12f, -32768, 1},
  };
  for (const auto& c : cases) {
    std::uint32_t clipped = 0;
    EXPECT_EQ(ToPcm16(c.in, clipped), c.out) << c.in;
    EXPECT_EQ(clipped, c.clipped) << c.in;
  }
}

TEST(MpegPcmOutput, SixteenBitMeanIsTheRoundedSumHalved) {
  const struct {
    float a, b;
    std::int16_t out;
    std::uint32_t clipped;
  } cases[] = {
      {100.0f, 200.0f, 150, 0},  {1.0f, 2.0f, 1, 0},           {-1.0f, -2.0f, -2, 0},
      {0.3f, 0.3f, 0, 0},        {0.3f, 0.2f, 0, 0},           {-0.3f, -0.2f, -1, 0},
      {32767.0f, 32767.0f, 32767, 0}, {40000.0f, 40000.0f, 32767, 1}, {-40000.0f, -30000.0f, -32768, 1},
  };
  for (const auto& c : cases) {
    std::uint32_t clipped = 0;
    EXPECT_EQ(MeanToPcm16(c.a, c.b, clipped), c.out) << c.a << " " << c.b;
    EXPECT_EQ(clipped, c.clipped) << c.a << " " << c.b;
  }
}

// 255.9 truncates to 255, whose high byte is 0, so 128; 32768.0 exceeds 0x7FFF and counts, while
// -32768.9 truncates to -32768 and does not.
TEST(MpegPcmOutput, EightBitTruncatesShiftsAndClips) {
  const struct {
    float in;
    std::uint8_t out;
    std::uint32_t clipped;
  } cases[] = {
      {0.0f, 128, 0},     {255.9f, 128, 0},   {256.0f, 129, 0},   {-0.9f, 128, 0}, {-1.0f, 127, 0},
      {32767.9f, 255, 0}, {32768.0f, 255, 1}, {-32768.9f, 0, 0},  {-32769.0f, 0, 1},
  };
  for (const auto& c : cases) {
    std::uint32_t clipped = 0;
    EXPECT_EQ(ToPcm8(c.in, clipped), c.out) << c.in;
    EXPECT_EQ(clipped, c.clipped) << c.in;
  }
  // One counter runs through the mean calls: 32767 + 32768 = 0xFFFF stays in range, and the last
  // two sums each pass a limit by one.
  std::uint32_t clipped = 0;
  EXPECT_EQ(MeanToPcm8(512.0f, 512.0f, clipped), 130);  // (1024 >> 9) + 128
  EXPECT_EQ(MeanToPcm8(-1.0f, 0.0f, clipped), 127);
  EXPECT_EQ(MeanToPcm8(32767.0f, 32768.0f, clipped), 255);
  EXPECT_EQ(clipped, 0u);
  EXPECT_EQ(MeanToPcm8(32767.0f, 32769.0f, clipped), 255);
  EXPECT_EQ(MeanToPcm8(-32768.0f, -32769.0f, clipped), 0);
  EXPECT_EQ(clipped, 2u);
}

TEST(MpegPcmOutput, RoutingCodesPairOutputCounts) {
  // Each accepted byte splits into known halves with equal outputs, e.g. 0xB3 is mono 5 and stereo
  // 19, two outputs each.
  for (const std::uint8_t code : {kRouteToMono, kRouteToStereo, std::uint8_t{0x84}, std::uint8_t{0x90},
                                  std::uint8_t{0xB3}, std::uint8_t{0x73}, std::uint8_t{0xAD}})
    EXPECT_TRUE(RoutingCode::From(code).has_value()) << int(code);
  // Mixed output counts and codes outside the table.
  for (const std::uint8_t code : {std::uint8_t{0x8D}, std::uint8_t{0xE4}, std::uint8_t{0x00}, std::uint8_t{0x95},
                                  std::uint8_t{0xCD}, std::uint8_t{0xFF}})
    EXPECT_FALSE(RoutingCode::From(code).has_value()) << int(code);
}

// The mean of 300 and 1000 rounds to 1300.5, truncates to 1300 and halves to 650; 100 and -100 sum
// to 0, which becomes -0.5 and truncates to 0.
TEST(MpegPcmOutput, RoutesChannelsIntoTheOutputLayout) {
  const float first[3] = {100, 200, 300};
  const float second[3] = {-100, -200, 1000};
  const struct {
    std::uint8_t code;
    int streamChannels;
    std::vector<std::int16_t> expected;
  } cases[] = {
      {kRouteToMono, 2, {0, 0, 650}},
      {kRouteToMono, 1, {100, 200, 300}},
      {kRouteToStereo, 2, {100, -100, 200, -200, 300, 1000}},
      {kRouteToStereo, 1, {100, 100, 200, 200, 300, 300}},
      {0xB3, 1, {100, 0, 200, 0, 300, 0}},       // mono to the left only
      {0x73, 1, {0, 100, 0, 200, 0, 300}},       // mono to the right only
      {0x73, 2, {-100, 100, -200, 200, 1000, 300}},  // stereo swapped
      {0x90, 2, {-100, -200, 1000}},             // the second channel alone
  };
  for (const auto& c : cases) {
    const std::optional<RoutingCode> routing = RoutingCode::From(c.code);
    ASSERT_TRUE(routing.has_value());
    // 0x5555 marks unwritten slots, so a silent channel must write its 0 rather than leave the
    // fill.
    std::vector<std::int16_t> out(c.expected.size(), 0x5555);
    // A mono stream passes first twice, as WritePcm allows.
    const float* other = c.streamChannels == 2 ? second : first;
    // No value here reaches the clip limits, so the count is zero.
    EXPECT_EQ(WritePcm(routing->For(c.streamChannels), true, first, other, 3, out.data()), 0u);
    EXPECT_EQ(out, c.expected) << int(c.code) << " from " << c.streamChannels;
  }
}

}  // namespace
}  // namespace vorlak::audio::mpeg
