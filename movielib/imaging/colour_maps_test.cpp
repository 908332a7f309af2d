/*
 * Checks the colour translation builders against hand-worked values. The tests cover entries
 * placed by index with the rest left zero, how the table's last index and length bound what is
 * read, and the pixel layouts of the 16-bit lookups. They also cover the dither rows of the
 * indexed map and its refill in place, and which display modes have a builder. Each built block is
 * held in a unique_ptr with ServicesMemoryDeleter, which frees it through the imaging services.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/colour_maps.h"
#include "imaging/imaging_services.h"
#include "imaging/colour_table_test_support.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::MakeColourTable;
using test_support::TableColour;
using Block = std::unique_ptr<std::uint8_t, ServicesMemoryDeleter>;

// memcpy reads the 16-bit entry at any alignment, in the native byte order the builders store it
// in.
std::uint16_t Word(const std::uint8_t* block, std::size_t index) {
  std::uint16_t v;
  std::memcpy(&v, block + 2 * index, 2);
  return v;
}

TEST(ColorMaps, EntriesLandAtTheirIndexAndOthersStayZero) {
  // Out of index order: each colour goes to the index its value names; 300
  // is past every layout and skipped.
  const Bytes table = MakeColourTable({{5, 0x12, 0x34, 0x56}, {2, 0xFF, 0xFF, 0xFF}, {300, 1, 2, 3}}, false);
  const Block quad(BuildColorMapQuad(ColourTableView(table)));
  ASSERT_NE(quad, nullptr);
  EXPECT_EQ(Bytes(quad.get() + 4 * 5, quad.get() + 4 * 6), (Bytes{0x56, 0x34, 0x12, 0}));
  EXPECT_EQ(Bytes(quad.get() + 4 * 2, quad.get() + 4 * 3), (Bytes{0xFF, 0xFF, 0xFF, 0}));
  EXPECT_EQ(Bytes(quad.get(), quad.get() + 4), Bytes(4, 0));

  const Block gray(BuildColorMapGray(ColourTableView(table)));
  // (5 x 0x12 + 9 x 0x34 + 2 x 0x56) >> 4 = 730 >> 4 = 45.
  EXPECT_EQ(gray.get()[5], 45);
  // White weighs (5 + 9 + 2) × 255 >> 4 = 255.
  EXPECT_EQ(gray.get()[2], 255);

  const Block rgb(BuildColorMapRGB24(ColourTableView(table)));
  EXPECT_EQ(Bytes(rgb.get() + 4 * 5, rgb.get() + 4 * 6), (Bytes{0x12, 0x34, 0x56, 0}));
  const Block bgr(BuildColorMapBGR24(ColourTableView(table)));
  EXPECT_EQ(Bytes(bgr.get() + 4 * 5, bgr.get() + 4 * 6), (Bytes{0x56, 0x34, 0x12, 0}));
}

TEST(ColorMaps, LastIndexBoundsTheEntriesTogetherWithTheBytesPresent) {
  std::vector<TableColour> all;
  for (unsigned i = 0; i < 256; ++i) all.push_back({static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i), 0, 0});
  struct Case {
    const char* name;
    Bytes table;
    std::vector<int> translated;  // indexes whose red is their own index
    std::vector<int> untouched;
  };
  Bytes shortTable = MakeColourTable(all, true, 255);
  // The cut keeps the header, three whole entries and five bytes of a fourth, so only indexes 0 to
  // 2 are translated although the table claims 256.
  shortTable.resize(ColourTableView::kHeaderBytes + 3 * ColourTableView::kEntryBytes + 5);  // 3 whole entries
  const Case cases[] = {
      {"all 256 including 255", MakeColourTable(all, true), {1, 128, 255}, {}},
      {"last index 2", MakeColourTable(all, true, 2), {1, 2}, {3, 255}},
      {"negative last index", MakeColourTable(all, true, -1), {}, {1, 2}},
      {"claims 256, holds 3", shortTable, {1, 2}, {3, 4}},
      {"header cut short", Bytes(shortTable.begin(), shortTable.begin() + 9), {}, {1}},
  };
  // Red sits at byte 0 of each RGB24 entry and every colour's red is its own index, so rgb[4 × i]
  // == i shows entry i was translated. Index 0 cannot tell, having red 0.
  for (const Case& c : cases) {
    const Block rgb(BuildColorMapRGB24(ColourTableView(c.table)));
    ASSERT_NE(rgb, nullptr);
    for (int i : c.translated) EXPECT_EQ(rgb.get()[4 * i], i) << c.name << " entry " << i;
    for (int i : c.untouched) EXPECT_EQ(rgb.get()[4 * i], 0) << c.name << " entry " << i;
  }
}

TEST(ColorMaps, SixteenBitLayoutsHoldEveryPixelOfASourceByte) {
  // Colours 0-3: black, red, green, and (0x12, 0x34, 0x56); index 4 is
  // beyond a 2-bit image and skipped.
  const Bytes table = MakeColourTable(
      {{0, 0, 0, 0}, {1, 0xFF, 0, 0}, {2, 0, 0xFF, 0}, {3, 0x12, 0x34, 0x56}, {4, 0xFF, 0xFF, 0xFF}}, true);
  const ColourTableView view(table);
  struct Case {
    const char* name;
    std::uint8_t* (*build)(const ColourTableView&, int);
    std::uint16_t pixel[4];
  };
  // The fourth pixel of each case is colour (0x12, 0x34, 0x56): 0x8CA in 5-5-5, 0x11AA in 5-6-5,
  // and 0xAA11 with its bytes swapped.
  const Case cases[] = {
      {"5-5-5", BuildColorMap555, {0x0000, 0x7C00, 0x03E0, 0x08CA}},
      {"5-6-5", BuildColorMap565, {0x0000, 0xF800, 0x07E0, 0x11AA}},
      {"5-6-5 swapped", BuildColorMap565Swapped, {0x0000, 0x00F8, 0xE007, 0xAA11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Depth 2: entry 0x1B is the pixels 0, 1, 2, 3.
    const Block two(c.build(view, 2));
    // At depth 2 each source byte has four entries, so byte 0x1B starts at entry 0x1B × 4.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Word(two.get(), 0x1B * 4 + k), c.pixel[k]);
    // Depth 4 (and grey 36): entry 0x31 is the pixels 3 and 1; index 4 is
    // inside a 4-bit image.
    for (int depth : {4, 36}) {
      const Block four(c.build(view, depth));
      EXPECT_EQ(Word(four.get(), 0x31 * 2), c.pixel[3]);
      EXPECT_EQ(Word(four.get(), 0x31 * 2 + 1), c.pixel[1]);
      // Byte 0x40 holds pixel 4 first, which is white, and a 4-bit table reads it.
      EXPECT_NE(Word(four.get(), 0x40 * 2), 0);
    }
    const Block eight(c.build(view, 8));
    EXPECT_EQ(Word(eight.get(), 3), c.pixel[3]);
    // Depth 16 has no 16-bit layout, so the builder answers null.
    EXPECT_EQ(c.build(view, 16), nullptr);
  }
}

TEST(ColorMaps, IndexedRowsRepeatTheDitherPlanesOfTheColoursCell) {
  // Colour (0x12, 0x34, 0x56) is cell (2 << 9) | (6 << 4) | 5 = 1125; each
  // plane k holds 10 + k there.
  std::vector<std::uint8_t> lookup(kColourLookupBytes, 0);
  for (int k = 0; k < 4; ++k)
    lookup[static_cast<std::size_t>(k) * kCellCount + 1125] = static_cast<std::uint8_t>(10 + k);
  const Bytes table = MakeColourTable({{7, 0x12, 0x34, 0x56}}, false);
  const std::span<const std::uint8_t, kColourLookupBytes> planes(lookup.data(), kColourLookupBytes);
  const Block indexed(BuildColorMapIndexed(ColourTableView(table), planes));
  const int expectedRows[7] = {10, 11, 12, 13, 10, 11, 12};
  for (int row = 0; row < 7; ++row) EXPECT_EQ(indexed.get()[row * 256 + 7], expectedRows[row]) << row;

  // Refilling keeps the block.
  lookup[1125] = 99;
  // same is the block that indexed already owns, so it is not freed on its own.
  std::uint8_t* same = BuildColorMapIndexed(ColourTableView(table), planes, indexed.get());
  EXPECT_EQ(same, indexed.get());
  EXPECT_EQ(indexed.get()[7], 99);
  EXPECT_EQ(indexed.get()[4 * 256 + 7], 99);
}

TEST(ColorMaps, BuilderChoiceFollowsTheDisplayMode) {
  const Bytes table = MakeColourTable({{1, 0xFF, 0, 0}}, true);
  const ColourTableView view(table);
  // Modes 0 to 17 each get a full lookup block, so the palette modes can build. Only 0, 10 and 17
  // have no builder and no size at depth 8.
  for (int m = 0; m <= 17; ++m) {
    const auto mode = static_cast<DisplayMode>(m);
    std::vector<std::uint8_t> planes(kColourLookupBytes, 0);
    const Block block(BuildColorTranslation(mode, view, 8, planes.data()));
    const bool hasBuilder = m >= 1 && m <= 16 && m != 10;
    EXPECT_EQ(block != nullptr, hasBuilder) << m;
    EXPECT_EQ(ColorTranslationBytes(mode, 8) != 0, hasBuilder) << m;
  }
  // The palette modes need the inverse table.
  EXPECT_EQ(BuildColorTranslation(DisplayMode::kPalette8, view, 8), nullptr);
}

}  // namespace
}  // namespace movielib::imaging
