#include "imaging/dither_blitters.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/colour_maps.h"
#include "imaging/image_test_support.h"
#include "imaging/inverse_table.h"
#include "imaging/mono_dither.h"
#include "platform/byte_fields.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::TestImage;

TestImage RandomImage(int depth, std::uint16_t width, std::uint16_t height, unsigned seed) {
  TestImage image(depth, width, height);
  std::mt19937 random(seed);
  for (auto& b : image.bytes) b = static_cast<std::uint8_t>(random());
  return image;
}

Bytes RandomBytes(std::size_t n, unsigned seed, std::uint8_t mask = 0xFF) {
  Bytes bytes(n);
  std::mt19937 random(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & mask);
  return bytes;
}

// The cell of pixel x of a direct image, straight from its channels.
unsigned CellOf(const TestImage& image, int x, int y) {
  const std::uint8_t* p = image.Row(y) + static_cast<std::size_t>(x) * (image.depth / 8);
  switch (image.depth) {
    case 16: return (platform::LoadLittleEndianU16(p) >> 1) & 0x3FFF;
    case 24: return ColourCell(p[0], p[1], p[2]);
    default: return ColourCell(p[1], p[2], p[3]);
  }
}

// Destination pixels as the screen reads them: a bit (1 = white), a nibble
// or a byte.
unsigned DestPixel(DisplayMode mode, const Bytes& dest, std::size_t rowBytes, int x, int y) {
  const std::uint8_t* row = dest.data() + static_cast<std::size_t>(y) * rowBytes;
  switch (mode) {
    case DisplayMode::kMonochrome: return (row[x / 8] >> (7 - x % 8)) & 1;
    case DisplayMode::kPacked16Colour: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF;
    default: return row[x];
  }
}

Bytes BlitAll(DisplayMode mode, const TestImage& source, const BlitTables& tables, int firstRow = 0, int rows = -1,
          Bytes dest = {}) {
  const std::size_t rowBytes = DestRowBytes(mode, source.width);
  if (dest.empty()) dest.assign(rowBytes * source.height, 0xEE);
  if (rows < 0) rows = source.height;
  BlitBand band = StandardBand(source.Row(firstRow), source.depth, dest.data() + firstRow * rowBytes, mode,
                               source.width, static_cast<std::uint16_t>(rows));
  FindBlitter(mode, source.depth)(band, tables);
  return dest;
}

// The ordered dithers against the pattern rule itself: every pixel of
// random images at widths that leave every remainder, and bands of 1 row.
TEST(IndexBlitters, DirectSourcesTakeTheirCellsPlaneByPosition) {
  Bytes mono(kColourLookupBytes);
  BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes>(mono.data(), kColourLookupBytes));
  const Bytes inverse16 = RandomBytes(kColourLookupBytes, 7, 0x0F);
  const Bytes inverse256 = RandomBytes(kColourLookupBytes, 8);
  for (DisplayMode mode : {DisplayMode::kMonochrome, DisplayMode::kPacked16Colour, DisplayMode::kPalette8}) {
    const Bytes& lookup = mode == DisplayMode::kMonochrome    ? mono
                          : mode == DisplayMode::kPalette8    ? inverse256
                                                              : inverse16;
    BlitTables tables;
    tables.colourLookup = lookup.data();
    for (int depth : {1, 16, 24, 32}) {
      for (std::uint16_t width : {1, 2, 3, 5, 7, 8, 15, 16, 17, 33, 61}) {
        for (std::uint16_t height : {1, 6}) {
          SCOPED_TRACE(testing::Message() << "mode " << ModeNumber(mode) << " depth " << depth << " " << width << "x"
                                          << height);
          const TestImage source = RandomImage(depth, width, height, width * 100 + height);
          const Bytes dest = BlitAll(mode, source, tables);
          const std::size_t rowBytes = DestRowBytes(mode, width);
          for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
              unsigned expected;
              if (mode == DisplayMode::kMonochrome) {
                if (depth == 1) {
                  expected = source.Get(x, y) ^ 1u;
                } else {
                  expected = (lookup[(y % 4) * kCellCount + CellOf(source, x, y)] >> (7 - x % 4)) & 1;
                }
              } else {
                const unsigned cell =
                    depth == 1 ? (source.Get(x, y) != 0 ? 0 : kCellCount - 1) : CellOf(source, x, y);
                expected = lookup[DitherPlane(x, y) * kCellCount + cell];
              }
              ASSERT_EQ(DestPixel(mode, dest, rowBytes, x, y), expected) << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(IndexBlitters, IndexedSourcesTakeTheirTranslationRowByPosition) {
  const Bytes translation16 = RandomBytes(kIndexedTranslationBytes, 9, 0x0F);
  const Bytes translation256 = RandomBytes(kIndexedTranslationBytes, 10);
  for (DisplayMode mode : {DisplayMode::kPacked16Colour, DisplayMode::kPalette8}) {
    const Bytes& translation = mode == DisplayMode::kPalette8 ? translation256 : translation16;
    BlitTables tables;
    tables.translation = translation;
    for (int depth : {2, 4, 8}) {
      for (std::uint16_t width : {1, 3, 4, 9, 16, 17, 35}) {
        SCOPED_TRACE(testing::Message() << "mode " << ModeNumber(mode) << " depth " << depth << " width " << width);
        const TestImage source = RandomImage(depth, width, 9, width + depth);
        const Bytes dest = BlitAll(mode, source, tables);
        for (int y = 0; y < 9; ++y) {
          for (int x = 0; x < width; ++x) {
            const bool swapped = mode == DisplayMode::kPacked16Colour && depth < 8;
            const unsigned plane = DitherPlane(swapped ? x ^ 1 : x, y);
            ASSERT_EQ(DestPixel(mode, dest, DestRowBytes(mode, width), x, y),
                      translation[plane * 256 + source.Get(x, y)])
                << x << "," << y;
          }
        }
      }
    }
  }
}

// A uniform colour whose planes hold a, b, c, d shows the pattern the
// screen is known by, in both screens and from every source kind.
TEST(IndexBlitters, UniformColourShowsTheFourByFourPattern) {
  Bytes lookup(kColourLookupBytes, 0);
  const unsigned cell = ColourCell(0x40, 0x80, 0xC0);
  for (unsigned p = 0; p < 4; ++p) lookup[p * kCellCount + cell] = static_cast<std::uint8_t>(0xA + p);
  Bytes translation(kIndexedTranslationBytes, 0);
  const std::uint8_t planeOrder[7] = {0, 1, 2, 3, 0, 1, 2};
  for (int k = 0; k < 7; ++k) translation[k * 256 + 5] = static_cast<std::uint8_t>(0xA + planeOrder[k]);
  BlitTables tables;
  tables.colourLookup = lookup.data();
  tables.translation = translation;

  TestImage rgb(24, 8, 4);
  TestImage indexed8(8, 8, 4, 5);
  TestImage indexed4(4, 8, 4, 0x55);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) rgb.Set(x, y, 0x40 | (0x80 << 8) | (0xC0 << 16));

  const Bytes palette = {0xA, 0xB, 0xC, 0xD, 0xA, 0xB, 0xC, 0xD, 0xD, 0xA, 0xB, 0xC, 0xD, 0xA, 0xB, 0xC,
                         0xB, 0xC, 0xD, 0xA, 0xB, 0xC, 0xD, 0xA, 0xC, 0xD, 0xA, 0xB, 0xC, 0xD, 0xA, 0xB};
  EXPECT_EQ(BlitAll(DisplayMode::kPalette8, rgb, tables), palette);
  EXPECT_EQ(BlitAll(DisplayMode::kPalette8, indexed8, tables), palette);
  // The 4-bit source on the 16-colour screen: pairs swapped, b a d c ...
  const Bytes packed = {0xBA, 0xDC, 0xBA, 0xDC, 0xAD, 0xCB, 0xAD, 0xCB,
                        0xCB, 0xAD, 0xCB, 0xAD, 0xDC, 0xBA, 0xDC, 0xBA};
  EXPECT_EQ(BlitAll(DisplayMode::kPacked16Colour, indexed4, tables), packed);
}

TEST(IndexBlitters, OddWidthsAndSixteenBitTopBit) {
  Bytes lookup = RandomBytes(kColourLookupBytes, 11, 0x0F);
  BlitTables tables;
  tables.colourLookup = lookup.data();
  TestImage source(16, 3, 1);
  source.Set(0, 0, 0x7FFF);
  source.Set(1, 0, 0xFFFF);
  source.Set(2, 0, 0x7FFF);
  const Bytes dest = BlitAll(DisplayMode::kPacked16Colour, source, tables);
  ASSERT_EQ(dest.size(), 2u);
  // The last pixel sits alone in the high nibble, the low nibble is clear.
  EXPECT_EQ(dest[1] >> 4, lookup[2 * kCellCount + 0x3FFF]);
  EXPECT_EQ(dest[1] & 0xF, 0);
  EXPECT_EQ(dest[0] >> 4, lookup[0x3FFF]);
  EXPECT_EQ(dest[0] & 0xF, lookup[kCellCount + 0x3FFF]);
}

// Bands of a multiple of four rows continue the pattern: 8 + 5 rows draw
// what 13 rows in one call draw.
TEST(IndexBlitters, BandsOfFourRowMultiplesContinueThePattern) {
  const Bytes lookup = RandomBytes(kColourLookupBytes, 12);
  BlitTables tables;
  tables.colourLookup = lookup.data();
  const TestImage source = RandomImage(32, 11, 13, 3);
  const Bytes whole = BlitAll(DisplayMode::kPalette8, source, tables);
  Bytes banded = BlitAll(DisplayMode::kPalette8, source, tables, 0, 8);
  banded = BlitAll(DisplayMode::kPalette8, source, tables, 8, 5, banded);
  EXPECT_EQ(banded, whole);
}

TEST(MonoBlitters, GreyHalfwayIsTheCheckerboardAnchoredAtTheCall) {
  Bytes mono(kColourLookupBytes);
  BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes>(mono.data(), kColourLookupBytes));
  BlitTables tables;
  tables.colourLookup = mono.data();
  TestImage grey(24, 16, 4, 128);
  const Bytes dest = BlitAll(DisplayMode::kMonochrome, grey, tables);
  EXPECT_EQ(dest, (Bytes{0xAA, 0xAA, 0x55, 0x55, 0xAA, 0xAA, 0x55, 0x55}));
  TestImage black(32, 5, 1, 0), white(32, 5, 1, 0xFF);
  EXPECT_EQ(BlitAll(DisplayMode::kMonochrome, black, tables), (Bytes{0x00, 0x00}));
  EXPECT_EQ(BlitAll(DisplayMode::kMonochrome, white, tables), (Bytes{0xF8, 0x00}));
}

// The diffusion against a plain statement of it: each pixel's grey plus
// the error passed down from the pixel above and the error of the pixel
// before it in serpentine order, half of the difference to the output
// (rounded up) passed on, none outside 0 to 255.
std::vector<std::vector<int>> ReferenceDiffusion(const TestImage& source, const Bytes& grey) {
  std::vector<std::vector<int>> out(source.height, std::vector<int>(source.width));
  std::vector<int> above(source.width, 0), below(source.width, 0);
  for (int y = 0; y < source.height; ++y) {
    int before = 0;
    for (int k = 0; k < source.width; ++k) {
      const int x = y % 2 == 0 ? k : source.width - 1 - k;
      const int v = grey[source.Get(x, y)] + above[x] + before;
      int e = 0;
      bool white;
      if (v < 0) white = false;
      else if (v > 255) white = true;
      else {
        white = v >= 128;
        const int d = v - (white ? 256 : 0);
        e = d >= 0 ? (d + 1) / 2 : -((-d) / 2);
      }
      out[y][x] = white;
      below[x] = e;
      before = e;
    }
    above = below;
  }
  return out;
}

TEST(MonoBlitters, IndexedSourcesDiffuseTheirErrorsInSerpentineOrder) {
  const Bytes grey = RandomBytes(256, 21);
  for (int depth : {2, 4, 8}) {
    for (std::uint16_t width : {1, 2, 7, 16, 17, 40}) {
      for (std::uint16_t height : {1, 2, 9}) {
        SCOPED_TRACE(testing::Message() << "depth " << depth << " " << width << "x" << height);
        const TestImage source = RandomImage(depth, width, height, depth * 1000 + width * 10 + height);
        Bytes errors(MonoErrorRowsBytes(width), 0x77);  // stale rows: the first band clears them
        BlitTables tables;
        tables.translation = grey;
        tables.errorRows = reinterpret_cast<std::int8_t*>(errors.data());
        const Bytes dest = BlitAll(DisplayMode::kMonochrome, source, tables);
        const auto expected = ReferenceDiffusion(source, grey);
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            ASSERT_EQ(DestPixel(DisplayMode::kMonochrome, dest, DestRowBytes(DisplayMode::kMonochrome, width), x, y),
                      static_cast<unsigned>(expected[y][x]))
                << x << "," << y;
      }
    }
  }
}

TEST(MonoBlitters, DiffusionWorkedExampleAndDarkRuns) {
  Bytes identity(256);
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<std::uint8_t>(i);
  Bytes errors(MonoErrorRowsBytes(4));
  BlitTables tables;
  tables.translation = identity;
  tables.errorRows = reinterpret_cast<std::int8_t*>(errors.data());
  // Grey 128 is white and passes -64; the next sees 64 and is black,
  // passing 32; so the pair of 128s alternates.
  TestImage halves(8, 4, 1, 128);
  EXPECT_EQ(BlitAll(DisplayMode::kMonochrome, halves, tables)[0] & 0xF0, 0xA0);
  // A first row runs left to right and writes its errors to the second
  // error row (slot i + 1 for pixel i).
  const std::size_t rowB = MonoErrorRowsBytes(4) / 2;
  EXPECT_EQ(static_cast<std::int8_t>(errors[rowB + 1]), -64);
  EXPECT_EQ(static_cast<std::int8_t>(errors[rowB + 2]), 32);

  // Dark pixels after bright ones: their errors push v below 0, and they
  // stay black and pass nothing on.
  TestImage run(8, 4, 1, 0);
  run.Set(0, 0, 255);
  run.Set(1, 0, 0);
  Bytes table(256, 0);
  table[255] = 200;  // white, passing -28
  tables.translation = table;
  EXPECT_EQ(BlitAll(DisplayMode::kMonochrome, run, tables)[0] & 0xF0, 0x80);
  EXPECT_EQ(static_cast<std::int8_t>(errors[rowB + 2]), 0);
}

// Bands of any height hand on their errors: 13 rows drawn as 8 + 5 or as
// 5 + 8 equal one band of 13 (an odd band used to leave its errors in the
// row the next band does not read).
TEST(MonoBlitters, BandsOfAnyHeightCarryTheirErrors) {
  const Bytes grey = RandomBytes(256, 31);
  const TestImage source = RandomImage(8, 21, 13, 5);
  auto draw = [&](std::vector<int> bands) {
    Bytes errors(MonoErrorRowsBytes(21));
    BlitTables tables;
    tables.translation = grey;
    tables.errorRows = reinterpret_cast<std::int8_t*>(errors.data());
    Bytes dest;
    int row = 0;
    for (int rows : bands) {
      tables.bandRow = static_cast<std::uint32_t>(row);
      dest = BlitAll(DisplayMode::kMonochrome, source, tables, row, rows, dest);
      row += rows;
    }
    return dest;
  };
  const Bytes whole = draw({13});
  EXPECT_EQ(draw({8, 5}), whole);
  EXPECT_EQ(draw({5, 8}), whole);
  EXPECT_EQ(draw({1, 1, 3, 8}), whole);
}

TEST(IndexBlitters, MissingTablesConvertNothing) {
  const TestImage rgb = RandomImage(24, 5, 2, 1);
  const TestImage indexed = RandomImage(8, 5, 2, 2);
  const Bytes shortTranslation(kIndexedTranslationBytes - 1, 0);
  BlitTables none;
  BlitTables cut;
  cut.translation = shortTranslation;
  for (DisplayMode mode : {DisplayMode::kMonochrome, DisplayMode::kPacked16Colour, DisplayMode::kPalette8}) {
    const Bytes untouched(DestRowBytes(mode, 5) * 2, 0xEE);
    EXPECT_EQ(BlitAll(mode, rgb, none), untouched);
    EXPECT_EQ(BlitAll(mode, indexed, none), untouched);
    if (mode != DisplayMode::kMonochrome) {
      EXPECT_EQ(BlitAll(mode, indexed, cut), untouched);
    }
  }
}

}  // namespace
}  // namespace movielib::imaging
