#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

#include "imaging/inverse_table.h"

namespace movielib::imaging {
namespace {

using Block = std::array<std::uint8_t, kColourLookupBytes>;

std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return (r << 16) | (g << 8) | b; }

std::unique_ptr<Block> Build(const std::vector<std::uint32_t>& colours) {
  auto block = std::make_unique<Block>();
  block->fill(0xEE);
  BuildInverseColorTable(*block, colours);
  BuildDitherPlanes(*block, colours);
  return block;
}

std::uint8_t Plane(const Block& block, int plane, std::uint32_t colour) {
  return block[static_cast<std::size_t>(plane) * kCellCount + ColourCell(colour)];
}

// A 256-colour palette: the 216 colours whose channels are each 0xFF, 0xCC,
// 0x99, 0x66, 0x33 or 0 (white first), then ramps of red, green, blue and
// grey at 0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22 and 0x11.
std::vector<std::uint32_t> DefaultPalette() {
  std::vector<std::uint32_t> palette;
  for (unsigned r = 0; r < 6; ++r) {
    for (unsigned g = 0; g < 6; ++g) {
      for (unsigned b = 0; b < 6; ++b) palette.push_back(Rgb(0xFF - 0x33 * r, 0xFF - 0x33 * g, 0xFF - 0x33 * b));
    }
  }
  const unsigned levels[] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
  for (unsigned l : levels) palette.push_back(Rgb(l, 0, 0));
  for (unsigned l : levels) palette.push_back(Rgb(0, l, 0));
  for (unsigned l : levels) palette.push_back(Rgb(0, 0, l));
  for (unsigned l : levels) palette.push_back(Rgb(l, l, l));
  return palette;
}

TEST(InverseColorTable, EveryColourOfTheDefaultPaletteFindsItself) {
  const std::vector<std::uint32_t> palette = DefaultPalette();
  ASSERT_EQ(palette.size(), 256u);
  std::set<unsigned> cells;
  for (std::uint32_t c : palette) cells.insert(ColourCell(c));
  ASSERT_EQ(cells.size(), 256u) << "the palette's colours must fall into distinct cells";

  const auto block = Build(palette);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    EXPECT_EQ(Plane(*block, 0, palette[i]), i) << std::hex << palette[i];
  }
  // A colour between two entries goes to the one fewer cube steps away:
  // red 0xE0 (cell 28) lies one step from 0xEE (29) and three from 0xCC
  // (25); red 0xF0 (30) lies one step from both 0xEE and 0xFF (31) and goes
  // to the earlier, 0xFF red at entry 35.
  EXPECT_EQ(Plane(*block, 0, Rgb(0xE0, 0, 0)), 216u);
  EXPECT_EQ(Plane(*block, 0, Rgb(0xF0, 0, 0)), 35u);
}

TEST(InverseColorTable, FillsTheCubeByStepsWithTiesToTheColourQueuedFirst) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> colours;
    std::uint32_t probe;
    std::uint8_t expected;
  };
  const Case cases[] = {
      // Mid grey (cell 16, 16, 8) is 40 steps from black, 37 from white.
      {"nearer white", {Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)}, Rgb(0x80, 0x80, 0x80), 1},
      // (14, 14, 7): 35 steps from black, 42 from white.
      {"nearer black", {Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)}, Rgb(0x70, 0x70, 0x70), 0},
      // Red 10 and blue 10: (5, 0, 5) is 10 steps from both.
      {"tie to the first", {Rgb(0x50, 0, 0), Rgb(0, 0, 0xA0)}, Rgb(0x28, 0, 0x50), 0},
      {"tie to the first, swapped", {Rgb(0, 0, 0xA0), Rgb(0x50, 0, 0)}, Rgb(0x28, 0, 0x50), 0},
      // Black and white are queued ahead of every other colour.
      {"black before the palette", {Rgb(0x10, 0, 0), Rgb(0, 0, 0)}, Rgb(0x08, 0, 0), 1},
      // Two colours of one cell: the first owns it ...
      {"first of a cell", {Rgb(0x80, 0, 0), Rgb(0x81, 0, 0)}, Rgb(0x80, 0, 0), 0},
      // ... except black and white, which the last one owns.
      {"last of black", {Rgb(0, 0, 0), Rgb(4, 4, 4), Rgb(0xFF, 0xFF, 0xFF)}, Rgb(0, 0, 0), 1},
      {"last of white", {Rgb(0xFF, 0xFF, 0xFF), Rgb(0xF8, 0xF8, 0xF0), Rgb(0, 0, 0)}, Rgb(0xFF, 0xFF, 0xFF), 1},
      // A colour with its top byte set is kept out of matching.
      {"kept out", {0x04000000u | Rgb(0x80, 0x80, 0x80), Rgb(0, 0, 0)}, Rgb(0x80, 0x80, 0x80), 1},
  };
  for (const Case& c : cases) {
    const auto block = Build(c.colours);
    EXPECT_EQ(Plane(*block, 0, c.probe), c.expected) << c.name;
  }
}

TEST(DitherPlanes, CarryTheErrorOfTheEarlierPlanesForward) {
  // Black and white, the cell of mid grey (corner 128, 128, 128): plane 0
  // is white (F8, F8, F0 with the low bits cleared); t1 = 2c - white =
  // (8, 8, 16) -> black; t2 = t1 - black + c = (136, 136, 144) -> white;
  // t3 = t2 - white + c = (16, 16, 32) -> black.
  const auto block = Build({Rgb(0, 0, 0), Rgb(0xFF, 0xFF, 0xFF)});
  const std::uint32_t grey = Rgb(0x80, 0x80, 0x80);
  EXPECT_EQ(Plane(*block, 0, grey), 1);
  EXPECT_EQ(Plane(*block, 1, grey), 0);
  EXPECT_EQ(Plane(*block, 2, grey), 1);
  EXPECT_EQ(Plane(*block, 3, grey), 0);
  // A colour of the palette itself has no error to carry.
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(Plane(*block, plane, 0), 0) << plane;
}

TEST(InverseColorTable, NoColoursAndMoreThan256StayInsideTheBlock) {
  const auto none = Build({});
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(Plane(*none, plane, Rgb(1, 2, 3)), 0);
  std::vector<std::uint32_t> many(300, Rgb(0x40, 0x40, 0x40));
  many[299] = Rgb(0xFF, 0xFF, 0xFF);  // beyond 256: not used
  const auto block = Build(many);
  EXPECT_EQ(Plane(*block, 0, Rgb(0xFF, 0xFF, 0xFF)), 0);
}

}  // namespace
}  // namespace movielib::imaging
