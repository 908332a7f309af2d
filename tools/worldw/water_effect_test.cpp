// SFXE records: header fields, frame table offsets that land on frames,
// and frames made of copy runs, row ends and a frame end.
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

}  // namespace
}  // namespace worldw
