/*
 * Checks BuildMonoDitherTable and MonoGreyLevel together. Sampled cells are held to a level and
 * pattern worked out by hand; then every cell's pattern is checked against its level, and the
 * patterns are checked to nest from one level to the next.
 */
#include "imaging/mono_dither.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace movielib::imaging {
namespace {

TEST(MonoDitherTable, EachCellGetsThePatternOfItsGreyLevel) {
  // 0xAA has a set low nibble, so any byte the build leaves unwritten fails the low-nibble check
  // below.
  std::vector<std::uint8_t> block(kColourLookupBytes, 0xAA);
  BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes>(block.data(), kColourLookupBytes));
  auto pattern = [&](unsigned cell) {
    return std::array<unsigned, 4>{block[cell], block[kCellCount + cell], block[2 * kCellCount + cell],
                                   block[3 * kCellCount + cell]};
  };
  struct Case {
    unsigned cell;
    unsigned level;
    std::array<unsigned, 4> rows;
  };
  // Cell 22 has blue 6 and green 1, giving 102 + 6 x 8 = 150, which divides by 150 exactly and so
  // drops from level 1 to 0. Cell 45 gives 221 + 96 = 317, which is level 2 and lights thresholds
  // 1 and 2.
  const Case cases[] = {
      {0, 0, {0x00, 0x00, 0x00, 0x00}},                          // black
      {ColourCell(0, 0, 255), 1, {0x80, 0x00, 0x00, 0x00}},      // s = 255
      {22, 0, {0x00, 0x00, 0x00, 0x00}},                         // s = 150 exactly stays below level 1
      {23, 1, {0x80, 0x00, 0x00, 0x00}},                         // s = 167
      {44, 1, {0x80, 0x00, 0x00, 0x00}},                         // s = 300
      {45, 2, {0x80, 0x00, 0x20, 0x00}},                         // s = 317
      {ColourCell(128, 128, 128), 8, {0xA0, 0x50, 0xA0, 0x50}},  // s = 1324
      {ColourCell(255, 255, 255), 16, {0xF0, 0xF0, 0xF0, 0xF0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonoGreyLevel(c.cell), c.level) << c.cell;
    EXPECT_EQ(pattern(c.cell), c.rows) << c.cell;
  }
  // Every cell lights as many pixels as its level, in the high nibbles only,
  // and a brighter level keeps every pixel a darker one lit.
  std::array<std::array<unsigned, 4>, 17> byLevel{};
  for (unsigned cell = 0; cell < kCellCount; ++cell) {
    const auto rows = pattern(cell);
    const unsigned level = MonoGreyLevel(cell);
    ASSERT_LE(level, 16u);
    unsigned lit = 0;
    for (unsigned row : rows) {
      ASSERT_EQ(row & 0x0Fu, 0u) << cell;
      lit += static_cast<unsigned>(std::popcount(row));
    }
    ASSERT_EQ(lit, level) << cell;
    // A level no cell reaches keeps zero rows here, which fails the nesting check against any lit
    // level below it.
    byLevel[level] = rows;
  }
  for (unsigned level = 1; level <= 16; ++level) {
    for (unsigned row = 0; row < 4; ++row)
      EXPECT_EQ(byLevel[level][row] & byLevel[level - 1][row], byLevel[level - 1][row]);
  }
}

}  // namespace
}  // namespace movielib::imaging
