// SFXE records: header fields, frame table offsets that land on frames,
// and frames made of copy runs or displacement runs, row ends and a frame
// end.
#include <gtest/gtest.h>

#include "platform/byte_fields.h"
#include "water_effect.h"

namespace worldw {
namespace {

std::int16_t Word(const Bytes& b, std::size_t at) {
  return static_cast<std::int16_t>(platform::LoadBigEndianU16(b.data() + at));
}
std::uint32_t Long(const Bytes& b, std::size_t at) { return platform::LoadBigEndianU32(b.data() + at); }

TEST(WaterEffectTest, FramesCopyEveryRowOfTheRectangleFromInsideIt) {
  const Rect rect{10, 100, 110, 140};
  const Bytes sfxe = EncodeWaterEffect(MakeRippleWater(rect, 12, 6, 3));
  EXPECT_EQ(Word(sfxe, 2), 6);
  const std::uint32_t table = Long(sfxe, 4);
  EXPECT_EQ(table, 18u);
  EXPECT_EQ(Word(sfxe, 8), 10);
  EXPECT_EQ(Word(sfxe, 10), 100);
  EXPECT_EQ(Word(sfxe, 12), 110);
  EXPECT_EQ(Word(sfxe, 14), 140);
  EXPECT_EQ(Word(sfxe, 16), 12);
  for (int frame = 0; frame < 6; ++frame) {
    std::size_t at = Long(sfxe, table + 4 * frame);
    int rows = 0;
    for (;;) {
      ASSERT_LT(at + 1, sfxe.size());
      const std::int16_t code = Word(sfxe, at);
      if (code == 4) break;
      if (code == 1) {
        ++rows;
        at += 2;
        continue;
      }
      ASSERT_EQ(code, 3);
      EXPECT_EQ(Word(sfxe, at + 2), 10);
      EXPECT_EQ(Word(sfxe, at + 4), 10);
      EXPECT_GE(Word(sfxe, at + 6), 100);
      EXPECT_LT(Word(sfxe, at + 6), 140);
      EXPECT_EQ(Word(sfxe, at + 8), 100);
      at += 10;
    }
    EXPECT_EQ(rows, 40) << "frame " << frame;
  }
}

// A ripple's frames: one displacement run over each row of its area, every
// point inside the area; the ring moves out from frame to frame.
TEST(WaterEffectTest, RippleFramesDisplaceEveryPixelOfTheirAreaFromInsideIt) {
  const Rect rect{0, 0, 20, 12};
  const Bytes sfxe = EncodeWaterEffect(MakeRingRipple(rect, 20, 4, 3));
  EXPECT_EQ(Word(sfxe, 2), 4);
  const std::uint32_t table = Long(sfxe, 4);
  std::vector<int> moved;
  for (int frame = 0; frame < 4; ++frame) {
    std::size_t at = Long(sfxe, table + 4 * frame);
    int rows = 0;
    int displaced = 0;
    for (;;) {
      ASSERT_LT(at + 1, sfxe.size());
      const std::int16_t code = Word(sfxe, at);
      if (code == 4) break;
      if (code == 1) {
        ++rows;
        at += 2;
        continue;
      }
      ASSERT_EQ(code, 2);
      EXPECT_EQ(Word(sfxe, at + 2), 0);
      const int n = Word(sfxe, at + 4);
      ASSERT_EQ(n, 20);
      for (int k = 0; k < n; ++k) {
        const int sx = Word(sfxe, at + 6 + 4 * k);
        const int sy = Word(sfxe, at + 8 + 4 * k);
        EXPECT_GE(sx, 0);
        EXPECT_LT(sx, 20);
        EXPECT_GE(sy, 0);
        EXPECT_LT(sy, 12);
        displaced += sx != k || sy != rows ? 1 : 0;
      }
      at += 6 + 4 * static_cast<std::size_t>(n);
    }
    EXPECT_EQ(rows, 12) << "frame " << frame;
    moved.push_back(displaced);
  }
  for (int count : moved) EXPECT_GT(count, 0);
}

}  // namespace
}  // namespace worldw
