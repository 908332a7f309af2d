/*
 * Checks the interleave plan against probes whose sound and video advance at steady byte rates. A
 * fake data source reports a fixed size, records the range it is hinted and answers the hint with
 * a chosen error.
 */
#include "core/moviefile/sound_interleave.h"

#include <gtest/gtest.h>

namespace movielib::core::moviefile {
namespace {

// GetSize always reports 123456; HintRange keeps the last range it was given and returns
// hintResult.
class HintedData final : public MovieData {
 public:
  std::int16_t Read(std::uint32_t, void*, std::uint32_t) override { return 0; }
  std::int16_t GetSize(std::uint32_t* size) override {
    *size = 123456;
    return 0;
  }
  std::int16_t HintRange(std::uint32_t offset, std::uint32_t size) override {
    hinted = {offset, size};
    return hintResult;
  }
  std::pair<std::uint32_t, std::uint32_t> hinted{};
  std::int16_t hintResult = 0;
};

// Sound and video each run at a steady byte rate from a start offset.
InterleaveProbe Steady(std::int32_t durationMs, std::int64_t soundStart, std::int64_t soundRate,
                       std::int64_t videoStart, std::int64_t videoRate) {
  InterleaveProbe probe;
  probe.durationMs = durationMs;
  probe.movieTimeScale = 600;
  // Rates are bytes per second because t is movie time at scale 600; a negative rate makes every
  // offset unknown (-1).
  probe.soundOffsetAt = [=](std::int32_t t) { return soundRate < 0 ? -1 : soundStart + soundRate * t / 600; };
  probe.videoOffsetAt = [=](std::int32_t t) { return videoRate < 0 ? -1 : videoStart + videoRate * t / 600; };
  return probe;
}

TEST(PlanSoundInterleave, EstimatesHowFarTheSoundLeadsTheVideo) {
  // When the video trails the sound by 10000 bytes at 10000 bytes a second, it is one second
  // behind. In the large file 300000 bytes at 150000 a second give 2000 ms. Zero rates keep both
  // offsets fixed, which ends the plan.
  struct Case {
    const char* name;
    InterleaveProbe probe;
    std::optional<std::int32_t> ahead;
  } cases[] = {
      {"side by side", Steady(20000, 0, 10000, 0, 10000), -0},
      {"sound a second ahead", Steady(20000, 0, 10000, 10000, 10000), 1000},
      {"short movies are not planned", Steady(4999, 0, 10000, 10000, 10000), std::nullopt},
      {"without sound offsets", Steady(20000, 0, -1, 0, 10000), std::nullopt},
      {"without video offsets", Steady(20000, 0, 10000, 0, -1), std::nullopt},
      {"zero rates are no rates", Steady(20000, 5000, 0, 7000, 0), std::nullopt},
      // Offsets past 2 MB: 32-bit products of offsets and 1000 would overflow.
      {"a large file", Steady(600000, 100000000, 150000, 100000000 + 300000, 150000), 2000},
  };
  for (const Case& c : cases) {
    // A fresh data source per case keeps one case's hint from showing in another.
    HintedData data;
    EXPECT_EQ(PlanSoundInterleave(c.probe, data), c.ahead) << c.name;
  }
}

TEST(PlanSoundInterleave, HintsTheWholeFileAndStopsOnItsError) {
  HintedData data;
  // A successful plan hints the whole 123456-byte file from offset 0.
  ASSERT_TRUE(PlanSoundInterleave(Steady(20000, 0, 10000, 0, 10000), data));
  EXPECT_EQ(data.hinted, std::make_pair(0u, 123456u));
  // Once the hint fails with -36, the plan returns nothing and passes that error back through the
  // pointer.
  data.hintResult = -36;
  std::int16_t error = 0;
  EXPECT_FALSE(PlanSoundInterleave(Steady(20000, 0, 10000, 0, 10000), data, &error));
  EXPECT_EQ(error, -36);
}

}  // namespace
}  // namespace movielib::core::moviefile
