/*
 * Checks the tables and the curve against values worked by hand from their formulas.
 */
#include <gtest/gtest.h>

#include "core/sound/volume_tables.h"

namespace movielib::core::sound {
namespace {

TEST(VolumeTables, EightBitTableScalesAboutTheMiddle) {
  const VolumeTable half = BuildVolumeTable8(128);
  // 200 is 128 + 72, and 72 x 128 >> 8 = 36 gives 164; 50 mirrors i = 77, which gives 166, and 255
  // - 166 = 89.
  EXPECT_EQ(half.table8[200], 164);
  EXPECT_EQ(half.table8[50], 89);
  EXPECT_EQ(half.table8[128], 128);
  EXPECT_EQ(half.table8[127], 127);
  const VolumeTable full = BuildVolumeTable8(-300);  // clamped, magnitude used
  // Magnitude 256 gives (i x 256) >> 8 = i, so the table is the identity.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(full.table8[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(BuildVolumeTable8(0).table8, std::vector<std::uint8_t>(256, 0));
}

TEST(VolumeTables, SixteenBitTableScalesEachEntry) {
  const VolumeTable table = BuildVolumeTable16(255);
  ASSERT_EQ(table.table16.size(), kVolumeTable16Entries);
  EXPECT_EQ(table.table16[10000], 9960);
  EXPECT_EQ(table.table16[16383], 16319);
  EXPECT_EQ(BuildVolumeTable16(0).table16[16383], 0);
}

TEST(VolumeCurve, LogarithmicFromZeroToFull) {
  const auto& curve = VolumeCurve();
  EXPECT_EQ(curve[0], 0);
  // floor(65535 x 1 / 8) = 8191; log2 of 4 is 2, which gives 16383, and log2 of 16 is 4, which
  // gives 32767.
  EXPECT_EQ(curve[1], 8191);
  EXPECT_EQ(curve[2], 12983);
  EXPECT_EQ(curve[3], 16383);
  EXPECT_EQ(curve[15], 32767);
  EXPECT_EQ(curve[255], 65535);
  // The curve never falls as the volume rises.
  for (std::size_t v = 1; v < curve.size(); ++v) EXPECT_GE(curve[v], curve[v - 1]);
}

}  // namespace
}  // namespace movielib::core::sound
