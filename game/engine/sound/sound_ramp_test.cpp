#include "sound/sound_ramp.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

// Every pass of the ramp from start to target, until it reports reaching it.
template <class Ramp>
std::vector<std::int16_t> Passes(Ramp ramp, std::int16_t start, std::int16_t target) {
  std::vector<std::int16_t> seen;
  std::int16_t value = start;
  for (int pass = 0; pass < 1000; ++pass) {
    const bool reached = ramp(&value, target);
    seen.push_back(value);
    if (reached) break;
  }
  return seen;
}

TEST(SoundRamp, VolumeMovesAThirtiethAtLeastOneAPass) {
  // Ten above: steps of 1, ten passes.
  EXPECT_EQ(Passes(RampVolume, 0, 10), (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(Passes(RampVolume, 10, 0), (std::vector<std::int16_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // 300 away: 10 a pass while the thirtieth is 10, then smaller.
  const auto up = Passes(RampVolume, 0, 300);
  EXPECT_EQ(up[0], 10);
  EXPECT_EQ(up[1], 19);  // 290 / 30 = 9.67, truncated
  EXPECT_EQ(up.back(), 300);
  for (std::size_t i = 1; i < up.size(); ++i) EXPECT_GT(up[i], up[i - 1]);
  // Already there: reached without a change.
  std::int16_t level = 77;
  EXPECT_TRUE(RampVolume(&level, 77));
  EXPECT_EQ(level, 77);
}

TEST(SoundRamp, BalanceMovesATenthThenJumps) {
  // 25 away: by 2 while 20 or more away, by 1 from 19 down to 10, then the
  // rest at once.
  EXPECT_EQ(Passes(RampBalance, 0, 25),
            (std::vector<std::int16_t>{2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 25}));
  EXPECT_EQ(Passes(RampBalance, 0, -25).back(), -25);
  std::int16_t balance = 40;
  EXPECT_TRUE(RampBalance(&balance, 40));
}

TEST(SoundRamp, BalanceAsChannelVolumes) {
  struct Case {
    std::int32_t balance;
    std::uint16_t left, right;
  };
  for (const Case& c : {Case{0, 32768, 32767}, Case{-256, 65535, 0}, Case{256, 0, 65535}, Case{300, 0, 65535},
                        Case{-1000, 65535, 0}, Case{128, 16384, 49151}}) {
    SCOPED_TRACE(c.balance);
    const std::uint32_t volume = BalanceToChannelVolume(ClampBalance(c.balance));
    EXPECT_EQ(volume & 0xFFFF, c.left);
    EXPECT_EQ(volume >> 16, c.right);
  }
  EXPECT_EQ(ClampBalance(300), 256);
  EXPECT_EQ(ClampBalance(-300), -256);
}

}  // namespace
}  // namespace game
