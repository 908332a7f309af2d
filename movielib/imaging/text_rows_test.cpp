/*
 * Checks the text-row converters byte for byte. Each destination gets one 0xEE byte past the last
 * pixel, which must survive, and each marked lookup entry carries a 0xEE top byte that must never
 * be copied. The indexed depths are also run with a lookup one entry short, which must leave the
 * destination untouched.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/pixel_lookup.h"
#include "imaging/text_rows.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A lookup whose entry i is the bytes i, i + 0x40, i + 0x80 (and a top byte
// that must not be written).
std::vector<std::uint32_t> MarkedLookup(std::size_t size) {
  std::vector<std::uint32_t> lookup(size);
  // Entry 5, for example, is 0xEE855 as bytes 05 45 85 with 0xEE on top; only the first three
  // bytes may reach the row.
  for (std::uint32_t i = 0; i < size; ++i) lookup[i] = 0xEE000000u | ((i + 0x80u) << 16) | ((i + 0x40u) << 8) | i;
  return lookup;
}

TEST(ConvertRowsTo24, IndexedDepthsReadPixelsFromTheMostSignificantEnd) {
  struct Case {
    const char* name;
    void (*convert)(const std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::span<const std::uint32_t>);
    std::size_t lookupSize;
    std::uint16_t width;
    Bytes row;
    std::vector<std::uint8_t> indexes;
  };
  // 0x1F, 0xA0 at 4 bits reads as 1, 15, 10. 0x1B at 2 bits reads as 0, 1, 2, 3, and the fifth
  // pixel is the top field of 0x80, which is 2.
  const Case cases[] = {
      {"8 bits, width 5", ConvertRows8To24, 256, 5, {7, 0, 255, 9, 1, 0, 0, 0}, {7, 0, 255, 9, 1}},
      {"4 bits, width 3", ConvertRows4To24, 16, 3, {0x1F, 0xA0, 0, 0}, {1, 15, 10}},
      {"2 bits, width 5", ConvertRows2To24, 4, 5, {0x1B, 0x80, 0, 0}, {0, 1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint32_t> lookup = MarkedLookup(c.lookupSize);
    Bytes dest(3u * c.width + 1, 0xEE);
    c.convert(c.row.data(), dest.data(), c.width, 1, lookup);
    Bytes expected;
    for (std::uint8_t i : c.indexes)
      expected.insert(expected.end(), {i, static_cast<std::uint8_t>(i + 0x40), static_cast<std::uint8_t>(i + 0x80)});
    expected.push_back(0xEE);  // nothing past the last pixel
    EXPECT_EQ(dest, expected);

    // A lookup one entry short of the depth converts nothing.
    const std::vector<std::uint32_t> shortLookup = MarkedLookup(c.lookupSize - 1);
    Bytes untouched(3u * c.width + 1, 0xEE);
    c.convert(c.row.data(), untouched.data(), c.width, 1, shortLookup);
    EXPECT_EQ(untouched, Bytes(3u * c.width + 1, 0xEE));
  }
}

TEST(ConvertRows1To24, SetBitsAreBlackClearBitsWhite) {
  // Width 34 spans two source words; the row starts with 0x80.
  const Bytes source = {0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00};
  Bytes dest(34 * 3, 0xEE);
  ConvertRows1To24(source.data(), dest.data(), 34, 1);
  for (int x = 0; x < 34; ++x) {
    const std::uint8_t expected = (x == 0 || x == 33) ? 0x00 : 0xFF;
    EXPECT_EQ(dest[3 * x], expected) << x;
    EXPECT_EQ(dest[3 * x + 2], expected) << x;
  }
}

TEST(ConvertRows32To24, DropsTheFirstByte) {
  const Bytes source = {0xAA, 1, 2, 3, 0xBB, 4, 5, 6, 0xCC, 7, 8, 9, 0xDD, 10, 11, 12};
  Bytes dest(13, 0xEE);
  // With 2 x 2 pixels the destination rows of 6 bytes are packed back to back, so the 13th byte
  // stays 0xEE.
  ConvertRows32To24(source.data(), dest.data(), 2, 2);
  EXPECT_EQ(dest, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xEE}));
}

TEST(ConvertRows16To24, DefaultLookupGivesWidenedRedGreenBlue) {
  struct Case {
    std::uint16_t pixel;
    Bytes rgb;
  };
  const Case cases[] = {
      {0x7FFF, {0xFF, 0xFF, 0xFF}},      {0xFFFF, {0xFF, 0xFF, 0xFF}},
      {(16 << 10) | 1, {132, 0, 8}},     {16 << 5, {0, 132, 0}},  // green's bits straddle both bytes
      {(1 << 8) | (1 << 5), {0, 74, 0}},                          // green 9: 0b01001 -> 0b01001010
  };
  const PixelLookup16 lookup = DefaultPixelLookup();
  for (const Case& c : cases) {
    // The pixel's low byte comes first in memory, the order in which ConvertRows16To24 indexes the
    // lookup's two halves.
    const Bytes source = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8), 0, 0};
    Bytes dest(4, 0xEE);
    ConvertRows16To24(source.data(), dest.data(), 1, 1, lookup);
    EXPECT_EQ(dest, (Bytes{c.rgb[0], c.rgb[1], c.rgb[2], 0xEE})) << std::hex << c.pixel;
  }
}

}  // namespace
}  // namespace movielib::imaging
