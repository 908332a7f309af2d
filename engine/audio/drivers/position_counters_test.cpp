// Following device counters into frame positions that only grow.
#include <gtest/gtest.h>

#include "audio/drivers/device_counter.h"
#include "audio/drivers/loop_cursor.h"

namespace vorlak::audio::drivers {
namespace {

TEST(DeviceCounterTest, KeepsGrowingAcrossTheThirtyTwoBitWrap) {
  DeviceCounter counter;
  counter.Restart(0xFFFFF000u);
  EXPECT_EQ(counter.Follow(0xFFFFF800u), 0x800u);
  EXPECT_EQ(counter.Follow(0x00000400u), 0x1400u);  // the device's counter wrapped
  EXPECT_EQ(counter.Follow(0x00000400u), 0x1400u);
  EXPECT_EQ(counter.Follow(0x80000400u), 0x80001400u);
  EXPECT_EQ(counter.Follow(0x00000000u), 0x100001000u);  // past 2^32 frames in all
}

// A 11,025-frame buffer at 44,100 Hz, read at a clock near its wrap. Passes
// the cursor cannot show are counted from the clock when the cursor stands
// where they bring it; a cursor that stood still, or far from where the
// clock says, did not play them.
TEST(LoopCursorTest, CountsEveryPassEvenWhenTheReaderWasHeldUp) {
  struct Step {
    const char* what;
    std::uint32_t cursor;
    std::uint32_t elapsedMs;
    std::uint64_t advance;
  };
  const Step steps[] = {
      {"a short step", 441, 10, 441},
      {"the cursor not moving while the clock stands still", 441, 0, 0},
      {"round the end of the buffer", 200, 250, 11025 - 441 + 200},
      {"a reader 375 ms late: one pass more than the cursor shows", 200 + 5512, 375, 5512 + 11025},
      {"a step a little shorter than the clock says", 200 + 5512 + 300, 10, 300},
      {"a pass and nearly a half", 200 + 5512 + 300 + 5000, 363, 11025 + 5000},
      {"the cursor standing still for two seconds: the process stood still", 200 + 5512 + 300 + 5000, 2000, 0},
      {"standing still for half a pass", 200 + 5512 + 300 + 5000, 130, 0},
      {"standing still for a whole pass", 200 + 5512 + 300 + 5000, 250, 0},
      {"10 ms of play after a stall of 160 ms", 200 + 5512 + 300 + 5000 + 441, 170, 441},
      {"10 ms of play after a stall of 5.125 s", 200 + 5512 + 300 + 5000 + 882, 5135, 441},
      {"playing on", 200 + 5512 + 300 + 5000 + 882 + 441, 10, 441},
  };
  LoopCursor cursor;
  std::uint32_t now = 0xFFFFFF00u;
  cursor.Restart(11025, 44100, 0, now);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    now += step.elapsedMs;
    EXPECT_EQ(cursor.Advance(step.cursor, now), step.advance);
  }
}

}  // namespace
}  // namespace vorlak::audio::drivers
