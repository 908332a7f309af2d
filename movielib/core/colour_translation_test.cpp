// The default colour tables and the choice of table and builder behind a
// colour translation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "colour_translation.h"
#include "default_colour_tables.h"
#include "imaging/colour_maps.h"
#include "imaging/colour_table.h"
#include "memory_exports.h"
#include "platform/byte_fields.h"
#include "win/kernel.h"

namespace cincore {
namespace {

using movielib::imaging::ColourTableView;

std::uint16_t Word(const std::uint8_t* bytes, std::size_t at) {
  return platform::LoadBigEndianU16(bytes + at);
}

struct Owned {
  void operator()(void* block) const { FreeMemory(block); }
};

TEST(DefaultColourTables, OneForEachDepthWithItsIdAndEntries) {
  struct Case {
    int depth;
    std::uint32_t bytes;
  } cases[] = {{1, 26}, {2, 42}, {4, 138}, {8, 2058}, {33, 26}, {34, 42}, {36, 138}, {40, 2058}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    std::unique_ptr<std::uint8_t, Owned> table(static_cast<std::uint8_t*>(GetDefaultColorTable(c.depth)));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(GlobalSize(GlobalHandle(table.get())), c.bytes);
    EXPECT_EQ(Word(table.get(), 0), c.depth);
    EXPECT_EQ(Word(table.get(), 6), 0);  // flags
    const std::uint16_t last = Word(table.get(), 8);
    EXPECT_EQ(10u + 8u * (last + 1u), c.bytes);
    // Every table runs from white to black, values in index order.
    EXPECT_EQ(Word(table.get(), 12), 0xFFFF);
    const std::size_t lastEntry = 10 + 8 * last;
    EXPECT_EQ(Word(table.get(), lastEntry), last);
    for (int channel = 1; channel <= 3; ++channel) EXPECT_EQ(Word(table.get(), lastEntry + 2 * channel), 0);
  }
  for (int depth : {0, 3, 16, 24, 32, 35, 41, -1}) EXPECT_EQ(GetDefaultColorTable(depth), nullptr) << depth;
}

TEST(DefaultColourTables, GreyTablesStepEvenlyAndTheColourTablesAreDistinct) {
  std::unique_ptr<std::uint8_t, Owned> grey(static_cast<std::uint8_t*>(GetDefaultColorTable(40)));
  for (int i = 0; i < 256; ++i) {
    const std::size_t at = 10 + 8 * i;
    ASSERT_EQ(Word(grey.get(), at), i);
    ASSERT_EQ(Word(grey.get(), at + 2), 0xFFFF - 257 * i) << i;
    ASSERT_EQ(Word(grey.get(), at + 4), Word(grey.get(), at + 2));
    ASSERT_EQ(Word(grey.get(), at + 6), Word(grey.get(), at + 2));
  }
  // No colour is given twice in a table of colours.
  for (int depth : {4, 8}) {
    const std::span<const std::uint8_t> table = StoredColourTable(depth);
    const ColourTableView view(table);
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < view.EntryCount(); ++i) {
      const auto entry = view.Entry(i);
      const std::uint32_t rgb = (entry.red << 16) | (entry.green << 8) | entry.blue;
      EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb), 0) << depth << " entry " << i;
      seen.push_back(rgb);
    }
  }
}

// A two-entry colour table of the given id: entry 0 red, entry 1 blue.
std::vector<std::uint8_t> TwoColours(std::int16_t id) {
  return {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0, 0, 0, 0, 0, 0, 0, 1,
          0, 0, 0xFF, 0xFF, 0, 0, 0, 0,
          0, 1, 0, 0, 0, 0, 0xFF, 0xFF};
}

// The quad entry (bytes blue, green, red, 0) for an index of a display-mode-1 translation.
std::uint32_t QuadOf(const std::uint8_t* translation, int index) {
  std::uint32_t quad;
  std::memcpy(&quad, translation + 4 * index, 4);
  return quad;
}

TEST(ColourTranslation, TheTableUsedFollowsTheDepthAndTheTablesId) {
  constexpr int kQuadMode = 1;
  constexpr std::uint32_t kRed = 0x00FF0000u;  // in memory: 00 00 FF 00 -> read little-endian
  struct Case {
    const char* what;
    int depth;
    std::int16_t id;
    std::uint32_t entry0;
    std::uint32_t entry1;
  } cases[] = {
      {"own table", 8, 0, kRed, 0x000000FFu},
      {"default of the depth", 8, -1, 0x00FFFFFFu, 0x00FFFFCCu},
      {"default of the id", 8, 4, 0x00FFFFFFu, kRed},
      {"grey depth ignores the table", 34, 0, 0x00FFFFFFu, 0x00AAAAAAu},
      {"2-bit default", 2, -1, 0x00FFFFFFu, 0x00AAAAAAu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> table = TwoColours(c.id);
    std::uint8_t* translation = MakeColorTranslation(c.depth, kQuadMode, table);
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(QuadOf(translation, 0), c.entry0);
    EXPECT_EQ(QuadOf(translation, 1), c.entry1);
    DisposeColorTranslation(translation);
  }
}

TEST(ColourTranslation, NothingIsBuiltWithoutATableOrABuilder) {
  const std::vector<std::uint8_t> own = TwoColours(0);
  // An id without a default table.
  EXPECT_EQ(MakeColorTranslation(8, 1, TwoColours(5)), nullptr);
  // Display modes without a builder.
  for (int mode : {10, 17, -1}) EXPECT_EQ(MakeColorTranslation(8, mode, own), nullptr) << mode;
  // Without a display, no current mode and no shared translation.
  EXPECT_EQ(MakeColorTranslation(8, 0, own), nullptr);
  EXPECT_EQ(MakeColorTranslation(16, 1, own), nullptr);
  // A table cut short translates only what it holds.
  std::vector<std::uint8_t> cut = own;
  cut.resize(18);
  std::uint8_t* translation = MakeColorTranslation(8, 1, cut);
  ASSERT_NE(translation, nullptr);
  EXPECT_EQ(QuadOf(translation, 0), 0x00FF0000u);
  EXPECT_EQ(QuadOf(translation, 1), 0u);
  DisposeColorTranslation(translation);
}

}  // namespace
}  // namespace cincore
