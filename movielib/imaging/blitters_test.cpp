/*
 * Checks the direct-colour blitters against hand-worked bytes and against a per-pixel model,
 * reaching them through FindBlitter and StandardBand as callers do. Destination buffers start
 * filled with 0xEE, so a byte a routine should have left alone shows up in the comparisons. The
 * cases cover single pixels, 1-bit sources, indexed sources through a built colour translation,
 * every width up to 70 plus long rows, bottom-up odd strides, empty and very wide bands, short or
 * missing tables, and the mode-to-routine mapping. The last test compares the vector kernels with
 * the plain ones where the processor has them.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "imaging/blit_kernels.h"
#include "imaging/blitters.h"
#include "imaging/colour_maps.h"
#include "imaging/dither_blitters.h"
#include "imaging/imaging_services.h"
#include "imaging/colour_table_test_support.h"
#include "imaging/image_test_support.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::TestImage;

// Lists the ten direct-colour screens. The monochrome and index screens are left out: their
// routines take colourLookup and errorRows, which these tests never fill.
const DisplayMode kDirectModes[] = {DisplayMode::k555,    DisplayMode::k565,    DisplayMode::k555TwoPlanes,
                                    DisplayMode::kRgb24,  DisplayMode::kBgr24,  DisplayMode::k565Swapped,
                                    DisplayMode::kXrgb32, DisplayMode::kRgbx32, DisplayMode::kXbgr32,
                                    DisplayMode::kBgrx32};
// Every mode above has a routine for each of these depths, so later tests call FindBlitter's
// result without a null check.
const int kDepths[] = {1, 2, 4, 8, 16, 24, 32};

// Owns the translation block, which is released through ServicesMemoryDeleter. Span() is valid
// only while this object lives.
struct Translation {
  std::unique_ptr<std::uint8_t, ServicesMemoryDeleter> block;
  std::size_t size = 0;
  std::span<const std::uint8_t> Span() const { return {block.get(), size}; }
};

Translation TranslationFor(DisplayMode mode, const Bytes& table, int depth) {
  Translation t;
  t.block.reset(BuildColorTranslation(mode, ColourTableView(table), depth));
  // When no block comes back, size stays 0, so Span() is empty rather than sized over a null
  // pointer.
  t.size = t.block ? ColorTranslationBytes(mode, depth) : 0;
  return t;
}

// The bytes a blitter writes for `source`, rows of the standard lengths in
// a buffer first filled with 0xEE.
Bytes Blit(DisplayMode mode, const TestImage& source, std::span<const std::uint8_t> translation = {}) {
  const Blitter blitter = FindBlitter(mode, source.depth);
  // A missing routine is recorded as a failure without stopping the test. The buffer is returned
  // with only 0xEE in it, so the caller's comparison fails as well.
  EXPECT_NE(blitter, nullptr);
  Bytes dest(DestRowBytes(mode, source.width) * source.height, 0xEE);
  if (blitter == nullptr) return dest;
  BlitTables tables;
  tables.translation = translation;
  // Only the fields the direct-colour routines read are set; colourLookup and errorRows stay null.
  tables.lookup = PixelLookupForMode(mode);
  tables.mode = mode;
  blitter(StandardBand(source.bytes.data(), source.depth, dest.data(), mode, source.width, source.height), tables);
  return dest;
}

// The pixel's bytes are given in the source's memory order, so a 16-bit value is written low byte
// first.
TestImage OnePixel(int depth, Bytes pixel) {
  TestImage image(depth, 1, 1);
  std::copy(pixel.begin(), pixel.end(), image.bytes.begin());
  return image;
}

TEST(Blitters, DirectSourcesTruncateOrWidenChannelsInTheScreensByteOrder) {
  struct Case {
    const char* name;
    int depth;
    Bytes pixel;
    DisplayMode mode;
    Bytes expected;  // the screen pixel's bytes in memory
  };
  using M = DisplayMode;
  // Byte 0 of the 32-bit pixel is its unused byte, and bytes 1 to 3 are red, green and blue. The
  // 32-bit screens carry the unused byte into their padding, except xBGR, which writes 0.
  const Bytes x123456 = {0x9A, 0x12, 0x34, 0x56};
  const Bytes rgb123456 = {0x12, 0x34, 0x56};
  const Bytes white555 = {0xFF, 0x7F};
  // Read low byte first this is 0x4001. On 5-6-5 red moves up to bit 11, giving 0x8001, which is
  // stored as 01 80.
  const Bytes red16blue1 = {0x01, 0x40};  // red 16, green 0, blue 1
  // Bit 15 makes this 0xC001; every screen except the two 5-5-5 ones drops that bit.
  const Bytes topBitToo = {0x01, 0xC0};   // the same with the unused bit set
  const Case cases[] = {
      // Truncated: red 0x12 >> 3 = 2, green 0x34 >> 3 = 6 (>> 2 = 13), blue 0x56 >> 3 = 10.
      {"32 on 5-5-5", 32, x123456, M::k555, {0xCA, 0x08}},
      {"32 on two planes", 32, x123456, M::k555TwoPlanes, {0xCA, 0x08}},
      {"32 on 5-6-5", 32, x123456, M::k565, {0xAA, 0x11}},
      {"32 on swapped 5-6-5", 32, x123456, M::k565Swapped, {0x11, 0xAA}},
      {"32 on RGB", 32, x123456, M::kRgb24, {0x12, 0x34, 0x56}},
      {"32 on BGR", 32, x123456, M::kBgr24, {0x56, 0x34, 0x12}},
      {"32 on xRGB", 32, x123456, M::kXrgb32, {0x9A, 0x12, 0x34, 0x56}},
      {"32 on RGBx", 32, x123456, M::kRgbx32, {0x12, 0x34, 0x56, 0x9A}},
      {"32 on xBGR", 32, x123456, M::kXbgr32, {0x00, 0x56, 0x34, 0x12}},
      {"32 on BGRx", 32, x123456, M::kBgrx32, {0x56, 0x34, 0x12, 0x9A}},
      {"24 on 5-5-5", 24, rgb123456, M::k555, {0xCA, 0x08}},
      {"24 on 5-6-5", 24, rgb123456, M::k565, {0xAA, 0x11}},
      {"24 on swapped 5-6-5", 24, rgb123456, M::k565Swapped, {0x11, 0xAA}},
      {"24 on RGB", 24, rgb123456, M::kRgb24, {0x12, 0x34, 0x56}},
      {"24 on BGR", 24, rgb123456, M::kBgr24, {0x56, 0x34, 0x12}},
      {"24 on xRGB", 24, rgb123456, M::kXrgb32, {0x00, 0x12, 0x34, 0x56}},
      {"24 on RGBx", 24, rgb123456, M::kRgbx32, {0x12, 0x34, 0x56, 0x00}},
      {"24 on xBGR", 24, rgb123456, M::kXbgr32, {0x00, 0x56, 0x34, 0x12}},
      {"24 on BGRx", 24, rgb123456, M::kBgrx32, {0x56, 0x34, 0x12, 0x00}},
      // Widened: E(16) = 132, E(1) = 8; white stays white.
      {"white on 5-5-5", 16, white555, M::k555, {0xFF, 0x7F}},
      {"white on 5-6-5", 16, white555, M::k565, {0xFF, 0xFF}},
      {"white on swapped 5-6-5", 16, white555, M::k565Swapped, {0xFF, 0xFF}},
      {"white on RGB", 16, white555, M::kRgb24, {0xFF, 0xFF, 0xFF}},
      {"white on BGR", 16, white555, M::kBgr24, {0xFF, 0xFF, 0xFF}},
      {"16 on 5-6-5", 16, red16blue1, M::k565, {0x01, 0x80}},
      {"16 on swapped 5-6-5", 16, red16blue1, M::k565Swapped, {0x80, 0x01}},
      {"16 on RGB", 16, red16blue1, M::kRgb24, {132, 0, 8}},
      {"16 on BGR", 16, red16blue1, M::kBgr24, {8, 0, 132}},
      {"16 on xRGB", 16, red16blue1, M::kXrgb32, {0, 132, 0, 8}},
      {"16 on RGBx", 16, red16blue1, M::kRgbx32, {132, 0, 8, 0}},
      {"16 on xBGR", 16, red16blue1, M::kXbgr32, {0, 8, 0, 132}},
      {"16 on BGRx", 16, red16blue1, M::kBgrx32, {8, 0, 132, 0}},
      // 5-6-5 green repeats its top bit: 16 -> 33, 31 -> 63.
      {"green 16 on 5-6-5", 16, {0x00, 0x02}, M::k565, {0x20, 0x04}},
      {"green 31 on 5-6-5", 16, {0xE0, 0x03}, M::k565, {0xE0, 0x07}},
      {"green 16 on RGB", 16, {0x00, 0x02}, M::kRgb24, {0, 132, 0}},
      // The unused bit shows only where the screen is 5-5-5 itself.
      {"top bit on 5-5-5", 16, topBitToo, M::k555, {0x01, 0xC0}},
      {"top bit on two planes", 16, topBitToo, M::k555TwoPlanes, {0x01, 0xC0}},
      {"top bit on 5-6-5", 16, topBitToo, M::k565, {0x01, 0x80}},
      {"top bit on swapped 5-6-5", 16, topBitToo, M::k565Swapped, {0x80, 0x01}},
      {"top bit on RGB", 16, topBitToo, M::kRgb24, {132, 0, 8}},
      {"top bit on BGRx", 16, topBitToo, M::kBgrx32, {8, 0, 132, 0}},
  };
  // Only the first expected.size() bytes are compared, so a 24-bit row's padding byte goes
  // unchecked here; a one-pixel row is 4 bytes.
  for (const Case& c : cases) {
    const Bytes out = Blit(c.mode, OnePixel(c.depth, c.pixel));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected) << c.name;
  }
}

TEST(Blitters, OneBitSourcesAreBlackForSetBitsAndWhiteForClear) {
  // Width 40: alternating pixels (black first), then a word of zeros that
  // is white as a whole, then 8 black pixels of a word of ones.
  TestImage source(1, 40, 1);
  const Bytes row = {0xAA, 0xAA, 0xAA, 0xAA, 0xFF, 0x00, 0x00, 0x00};
  std::copy(row.begin(), row.end(), source.bytes.begin());
  struct Case {
    DisplayMode mode;
    // Holds a white pixel's bytes in memory. It is empty for the 32-bit screens, where only the
    // three colour bytes are checked.
    Bytes white;
  };
  const Case cases[] = {
      {DisplayMode::k555, {0xFF, 0x7F}},
      {DisplayMode::k555TwoPlanes, {0xFF, 0x7F}},
      {DisplayMode::k565, {0xFF, 0xFF}},
      {DisplayMode::k565Swapped, {0xFF, 0xFF}},
      {DisplayMode::kRgb24, {0xFF, 0xFF, 0xFF}},
      {DisplayMode::kBgr24, {0xFF, 0xFF, 0xFF}},
      {DisplayMode::kXrgb32, {}},
      {DisplayMode::kBgrx32, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ModeNumber(c.mode));
    const Bytes out = Blit(c.mode, source);
    const int bytes = static_cast<int>(DestRowBytes(c.mode, 40) / 40);  // mode 8 counts 1 byte per pixel, its band 2
    for (int x = 0; x < 40; ++x) {
      // Set bits are black: the 0xAA bytes make the even pixels below 32 black, and all of pixels
      // 32 to 39 are expected black.
      const bool black = x < 32 ? x % 2 == 0 : true;
      for (int k = 0; k < bytes; ++k) {
        const std::uint8_t b = out[static_cast<std::size_t>(x * bytes + k)];
        if (black) {
          EXPECT_EQ(b, 0x00) << "pixel " << x;
        } else if (!c.white.empty()) {
          EXPECT_EQ(b, c.white[static_cast<std::size_t>(k)]) << "pixel " << x;
        } else if (k != (c.mode == DisplayMode::kXrgb32 ? 0 : 3)) {
          EXPECT_EQ(b, 0xFF) << "pixel " << x;  // the colour bytes; padding is the screen's to ignore
        }
      }
    }
  }
}

TEST(Blitters, IndexedSourcesGoThroughTheModesTranslation) {
  // Colours 0-3 of the table; width 5 with the indexes 3, 2, 1, 0, 3.
  const Bytes table = test_support::DeviceTable({{0, 0, 0}, {0xFF, 0, 0}, {0, 0xFF, 0}, {0x12, 0x34, 0x56}});
  const int indexes[] = {3, 2, 1, 0, 3};
  struct Case {
    DisplayMode mode;
    // Colour i's bytes as the screen stores them. Colour 3 is truncated as in the single-pixel
    // test, giving CA 08 on 5-5-5.
    Bytes colour[4];
  };
  using M = DisplayMode;
  const Case cases[] = {
      {M::k555, {{0, 0}, {0x00, 0x7C}, {0xE0, 0x03}, {0xCA, 0x08}}},
      {M::k555TwoPlanes, {{0, 0}, {0x00, 0x7C}, {0xE0, 0x03}, {0xCA, 0x08}}},
      {M::k565, {{0, 0}, {0x00, 0xF8}, {0xE0, 0x07}, {0xAA, 0x11}}},
      {M::k565Swapped, {{0, 0}, {0xF8, 0x00}, {0x07, 0xE0}, {0x11, 0xAA}}},
      {M::kRgb24, {{0, 0, 0}, {0xFF, 0, 0}, {0, 0xFF, 0}, {0x12, 0x34, 0x56}}},
      {M::kBgr24, {{0, 0, 0}, {0, 0, 0xFF}, {0, 0xFF, 0}, {0x56, 0x34, 0x12}}},
      {M::kXrgb32, {{0, 0, 0, 0}, {0, 0xFF, 0, 0}, {0, 0, 0xFF, 0}, {0, 0x12, 0x34, 0x56}}},
      {M::kRgbx32, {{0, 0, 0, 0}, {0xFF, 0, 0, 0}, {0, 0xFF, 0, 0}, {0x12, 0x34, 0x56, 0}}},
      {M::kXbgr32, {{0, 0, 0, 0}, {0, 0, 0, 0xFF}, {0, 0, 0xFF, 0}, {0, 0x56, 0x34, 0x12}}},
      {M::kBgrx32, {{0, 0, 0, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0}, {0x56, 0x34, 0x12, 0}}},
  };
  for (const Case& c : cases) {
    for (int depth : {2, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << "mode " << ModeNumber(c.mode) << ", depth " << depth);
      TestImage source(depth, 5, 2);
      for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 5; ++x) source.Set(x, y, static_cast<std::uint32_t>(indexes[x]));
      }
      const Translation translation = TranslationFor(c.mode, table, depth);
      // ASSERT ends the whole test here, because no expected bytes can be checked without a
      // translation.
      ASSERT_NE(translation.block, nullptr);
      const Bytes out = Blit(c.mode, source, translation.Span());
      Bytes expected;
      for (int y = 0; y < 2; ++y) {
        for (int index : indexes) expected.insert(expected.end(), c.colour[index].begin(), c.colour[index].end());
        // Only the 24-bit screens pad here: five pixels take 15 bytes in a 16-byte row, and the
        // 16th byte must keep its 0xEE.
        if (DestRowBytes(c.mode, 5) > 5 * c.colour[0].size()) expected.push_back(0xEE);  // row padding untouched
      }
      EXPECT_EQ(out, expected);
    }
  }
}

// The screen bytes of pixel (x, y) of `source` as the family's rules give
// them, one pixel at a time: what every routine must write, whatever its
// grouping, unrolling or vector form. Padding bytes are those the routines
// write: 0 beside 24-bit and 16-bit sources on 32-bit screens, the source's
// unused byte beside 32-bit ones (mode 15: 0), FF beside a white 1-bit pixel.
Bytes ModelPixel(DisplayMode mode, const TestImage& source, int x, int y, std::span<const std::uint8_t> translation) {
  using M = DisplayMode;
  // k555TwoPlanes is written two bytes per pixel, whatever BytesPerPixel reports for it.
  const int bytes = mode == M::k555TwoPlanes ? 2 : BytesPerPixel(mode);
  const std::uint8_t* row = source.Row(y);
  // A colour as the screen stores it, from 8-bit channels (and the byte a
  // 32-bit screen keeps beside them).
  auto screen = [&](unsigned r, unsigned g, unsigned b, unsigned pad) -> Bytes {
    // Stores a 16-bit value low byte first, or high byte first for swapped 5-6-5.
    auto word = [](unsigned v, bool highFirst) {
      return highFirst ? Bytes{std::uint8_t(v >> 8), std::uint8_t(v)} : Bytes{std::uint8_t(v), std::uint8_t(v >> 8)};
    };
    switch (mode) {
      case M::k555:
      case M::k555TwoPlanes:
        // Each channel keeps its top five bits: 0x12, 0x34 and 0x56 become 2, 6 and 10, which
        // packs to 0x08CA.
        return word(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3), false);
      case M::k565:
      case M::k565Swapped:
        return word(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), mode == M::k565Swapped);
      case M::kRgb24:
        return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
      case M::kBgr24:
        return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
      case M::kXrgb32:
        return {std::uint8_t(pad), std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
      case M::kRgbx32:
        return {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(pad)};
      case M::kXbgr32:
        // xBGR never carries the source's unused byte; its padding is always 0.
        return {0, std::uint8_t(b), std::uint8_t(g), std::uint8_t(r)};
      default:
        return {std::uint8_t(b), std::uint8_t(g), std::uint8_t(r), std::uint8_t(pad)};
    }
  };
  switch (source.depth) {
    case 1:
      // A set bit is black: every byte is 0, padding included.
      if (source.Get(x, y) != 0) return Bytes(static_cast<std::size_t>(bytes), 0x00);
      // White is 0x7FFF on the 5-5-5 screens, with the top bit clear. On the others every byte is
      // 0xFF, including the 32-bit padding byte.
      return mode == M::k555 || mode == M::k555TwoPlanes ? Bytes{0xFF, 0x7F}
                                                         : Bytes(static_cast<std::size_t>(bytes), 0xFF);
    case 2:
    case 4:
    case 8: {
      const std::size_t index = source.Get(x, y);
      // 16-bit screens use a translation laid out per source byte. The entry for a byte value
      // holds 2 x perByte bytes: the pixels of that byte, leftmost first. At depth 4 with x = 5
      // and row byte 0x3C, perByte is 2, so the pixel's bytes start at 0x3C x 4 + 2 = 242.
      if (bytes == 2) {
        // One entry per source byte, its pixels leftmost first.
        const int perByte = 8 / source.depth;
        // At depth 8 the source byte is the index itself, so the pixel's entry is the 2 bytes at 2
        // x index.
        const std::size_t entry = source.depth == 8 ? index : row[static_cast<std::size_t>(x / perByte)];
        const std::size_t at = entry * 2 * static_cast<std::size_t>(perByte) + 2 * static_cast<std::size_t>(x % perByte);
        return Bytes(translation.begin() + static_cast<std::ptrdiff_t>(at),
                     translation.begin() + static_cast<std::ptrdiff_t>(at + 2));
      }
      // Wider screens use 4 bytes per index, and a 24-bit screen takes only the first three of
      // them.
      return Bytes(translation.begin() + static_cast<std::ptrdiff_t>(4 * index),
                   translation.begin() + static_cast<std::ptrdiff_t>(4 * index + static_cast<std::size_t>(bytes)));
    }
    case 16: {
      const unsigned p = source.Get(x, y);
      // The 5-5-5 screens copy the source word as it stands, top bit included.
      if (mode == M::k555 || mode == M::k555TwoPlanes) return {std::uint8_t(p), std::uint8_t(p >> 8)};
      const unsigned r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
      if (mode == M::k565 || mode == M::k565Swapped) {
        // Red and blue keep five bits. Green widens to six by repeating its top bit, so 17 becomes
        // 35 and 1 becomes 2.
        const unsigned v = (r << 11) | (((g << 1) | (g >> 4)) << 5) | b;
        return mode == M::k565 ? Bytes{std::uint8_t(v), std::uint8_t(v >> 8)} : Bytes{std::uint8_t(v >> 8), std::uint8_t(v)};
      }
      // The masks drop bit 15; each channel then widens through Widen5To8, and any padding byte is
      // 0.
      const Bytes wide = screen(Widen5To8(r), Widen5To8(g), Widen5To8(b), 0);
      return wide;
    }
    case 24: {
      // 24-bit sources store red, green, blue with no unused byte, so the padding is 0.
      const std::uint8_t* p = row + 3 * x;
      return screen(p[0], p[1], p[2], 0);
    }
    default: {
      const std::uint8_t* p = row + 4 * x;
      // 32-bit sources keep their unused byte first, then red, green, blue; the unused byte
      // becomes the screen's padding.
      return screen(p[1], p[2], p[3], p[0]);
    }
  }
}

// Widths 1 to 70 give every short length, including lengths below any grouping a routine uses; 608
// and 1001 add long rows.
TEST(Blitters, EveryRoutineWritesEachPixelAsThePerPixelRulesSayAtEveryWidth) {
  // Random pixels at every width up to 70 and two wider ones, each row
  // followed by a gap: every routine's bytes match the model's, and the
  // gap (with an odd 24-bit row's padding byte) stays untouched.
  std::mt19937 random(29);
  std::vector<std::array<std::uint8_t, 3>> colours(256);
  for (auto& c : colours) c = {std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random())};
  const Bytes table = test_support::DeviceTable(colours);
  std::vector<std::uint16_t> widths;
  for (std::uint16_t w = 1; w <= 70; ++w) widths.push_back(w);
  widths.push_back(608);
  widths.push_back(1001);
  for (DisplayMode mode : kDirectModes) {
    for (int depth : kDepths) {
      SCOPED_TRACE(::testing::Message() << "mode " << ModeNumber(mode) << ", depth " << depth);
      const Translation translation = TranslationFor(mode, table, depth);
      const int bytes = mode == DisplayMode::k555TwoPlanes ? 2 : BytesPerPixel(mode);
      for (std::uint16_t width : widths) {
        TestImage source(depth, width, 3);
        for (std::uint8_t& b : source.bytes) b = static_cast<std::uint8_t>(random());
        // Now and then whole bytes of one kind, as 1-bit images have.
        for (std::size_t i = 0; i < source.bytes.size(); i += 5) source.bytes[i] = (i / 5) % 2 == 0 ? 0x00 : 0xFF;
        const std::size_t pixelBytes = std::size_t{width} * static_cast<std::size_t>(bytes);
        // Seven spare bytes follow each destination row; the source keeps its standard rows.
        const std::size_t stride = DestRowBytes(mode, width) + 7;
        Bytes dest(stride * 3, 0xEE);
        BlitBand band = StandardBand(source.bytes.data(), depth, dest.data(), mode, width, 3);
        band.destStride = static_cast<std::ptrdiff_t>(stride);
        // The aggregate fills translation, lookup and mode in that order; the other fields keep
        // their defaults.
        FindBlitter(mode, depth)(band, BlitTables{translation.Span(), PixelLookupForMode(mode), mode});
        for (int y = 0; y < 3; ++y) {
          Bytes expected;
          for (int x = 0; x < width; ++x) {
            const Bytes pixel = ModelPixel(mode, source, x, y, translation.Span());
            expected.insert(expected.end(), pixel.begin(), pixel.end());
          }
          // Everything past the pixels must still read 0xEE: the seven-byte gap, and for odd
          // 24-bit widths the row's padding byte as well.
          expected.resize(stride, 0xEE);
          const auto begin = dest.begin() + static_cast<std::ptrdiff_t>(stride) * y;
          // ASSERT stops at the first bad row, so a broken routine reports once rather than at
          // every width.
          ASSERT_EQ(Bytes(begin, begin + static_cast<std::ptrdiff_t>(stride)), expected)
              << "width " << width << ", row " << y << " (" << pixelBytes << " pixel bytes)";
        }
      }
    }
  }
}

TEST(Blitters, EveryRoutineHonoursStridesAndTouchesOnlyItsPixels) {
  // Each routine over a random band stored with standard rows, and again
  // bottom-up with odd strides: the pixels match, the gaps stay untouched.
  std::mt19937 random(7);
  const Bytes table = test_support::DeviceTable({{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {9, 99, 199}});
  for (DisplayMode mode : kDirectModes) {
    for (int depth : kDepths) {
      SCOPED_TRACE(::testing::Message() << "mode " << ModeNumber(mode) << ", depth " << depth);
      TestImage source(depth, 37, 3);
      for (std::uint8_t& b : source.bytes) b = static_cast<std::uint8_t>(random());
      const Translation translation = TranslationFor(mode, table, depth);
      // The standard top-down result is the reference that the bottom-up run must match row for
      // row.
      const Bytes expected = Blit(mode, source, translation.Span());

      const std::size_t sourceRow = source.rowBytes;
      const std::size_t destRow = DestRowBytes(mode, 37);
      // The extra 3 source bytes and 5 destination bytes make every row after the first start at
      // an odd offset.
      const std::ptrdiff_t sourceStride = static_cast<std::ptrdiff_t>(sourceRow) + 3;
      const std::ptrdiff_t destStride = static_cast<std::ptrdiff_t>(destRow) + 5;
      Bytes sourceBytes(static_cast<std::size_t>(sourceStride) * 3, 0);
      // Source row y goes to block 2 - y, so the rows are stored in reverse order.
      for (int y = 0; y < 3; ++y)
        std::memcpy(&sourceBytes[static_cast<std::size_t>((2 - y) * sourceStride)], source.Row(y), sourceRow);
      Bytes destBytes(static_cast<std::size_t>(destStride) * 3, 0xEE);
      BlitBand band;
      // The band starts at the last block, and the negative strides step back toward the buffer's
      // start, so band row 0 is still source row 0.
      band.source = sourceBytes.data() + 2 * sourceStride;
      band.sourceStride = -sourceStride;
      band.dest = destBytes.data() + 2 * destStride;
      band.destStride = -destStride;
      band.width = 37;
      band.rows = 3;
      FindBlitter(mode, depth)(band, BlitTables{translation.Span(), PixelLookupForMode(mode), mode});
      for (int y = 0; y < 3; ++y) {
        const std::uint8_t* row = &destBytes[static_cast<std::size_t>((2 - y) * destStride)];
        EXPECT_EQ(Bytes(row, row + destRow), Bytes(expected.begin() + y * static_cast<std::ptrdiff_t>(destRow),
                                                   expected.begin() + (y + 1) * static_cast<std::ptrdiff_t>(destRow)))
            << "row " << y;
        // The five gap bytes after each row must keep their 0xEE.
        EXPECT_EQ(Bytes(row + destRow, row + destStride), Bytes(5, 0xEE)) << "gap after row " << y;
      }
    }
  }
}

TEST(Blitters, BandsOfNoSizeOrTheWidestSizeStayInsideTheirBuffers) {
  const Bytes table = test_support::DeviceTable({{1, 2, 3}, {4, 5, 6}});
  for (DisplayMode mode : kDirectModes) {
    for (int depth : kDepths) {
      SCOPED_TRACE(::testing::Message() << "mode " << ModeNumber(mode) << ", depth " << depth);
      const Translation translation = TranslationFor(mode, table, depth);
      const BlitTables tables{translation.Span(), PixelLookupForMode(mode), mode};
      Bytes dest(64, 0xEE);
      const Bytes source(64, 0x5A);
      const Blitter blitter = FindBlitter(mode, depth);
      // The fields are source, sourceStride, dest, destStride, width and rows. A band of zero
      // width, then one of zero rows, must leave all 64 bytes as they were.
      blitter(BlitBand{source.data(), 16, dest.data(), 16, 0, 4}, tables);
      blitter(BlitBand{source.data(), 16, dest.data(), 16, 4, 0}, tables);
      EXPECT_EQ(dest, Bytes(64, 0xEE));

      // A single row of 32,767 pixels in buffers of exactly its length.
      TestImage wide(depth, 32767, 1, 0x5A);
      // Blit sizes its buffer to exactly one row, so a routine that wrote past its row would write
      // outside the vector.
      const Bytes out = Blit(mode, wide, translation.Span());
      EXPECT_EQ(out.size(), DestRowBytes(mode, 32767));
    }
  }
}

TEST(Blitters, MissingOrShortTablesConvertNothing) {
  const Bytes table = test_support::DeviceTable({{1, 2, 3}, {4, 5, 6}});
  for (DisplayMode mode : kDirectModes) {
    SCOPED_TRACE(ModeNumber(mode));
    const TestImage source(8, 4, 1, 1);
    const Translation translation = TranslationFor(mode, table, 8);
    Bytes dest(DestRowBytes(mode, 4), 0xEE);
    const BlitBand band = StandardBand(source.bytes.data(), 8, dest.data(), mode, 4, 1);
    // The translation is cut one byte short, so the routine must convert nothing and the row keeps
    // its 0xEE.
    FindBlitter(mode, 8)(band, BlitTables{translation.Span().first(translation.size - 1), nullptr, mode});
    EXPECT_EQ(dest, Bytes(dest.size(), 0xEE));
    // Modes that share the 5-5-5 16-bit routine are skipped; every other mode's 16-bit routine is
    // run with a null lookup and must write nothing.
    if (FindBlitter(mode, 16) != FindBlitter(DisplayMode::k555, 16)) {
      const TestImage sixteen(16, 4, 1, 1);
      FindBlitter(mode, 16)(StandardBand(sixteen.bytes.data(), 16, dest.data(), mode, 4, 1),
                            BlitTables{{}, nullptr, mode});
      EXPECT_EQ(dest, Bytes(dest.size(), 0xEE)) << "no lookup";
    }
  }
  // The 32-bit routines need a 32-bit mode for their byte order.
  const TestImage source(24, 4, 1, 1);
  Bytes dest(16, 0xEE);
  // The band is laid out for kXrgb32, but tables.mode names a 24-bit mode, so the routine has no
  // 32-bit byte order and writes nothing.
  Blit32From24(StandardBand(source.bytes.data(), 24, dest.data(), DisplayMode::kXrgb32, 4, 1),
               BlitTables{{}, nullptr, DisplayMode::kRgb24});
  EXPECT_EQ(dest, Bytes(16, 0xEE));
}

TEST(Blitters, RoutineTablesFollowTheModes) {
  EXPECT_EQ(FindBlitter(DisplayMode::k555, 16), Blit555From16);
  EXPECT_EQ(FindBlitter(DisplayMode::k555TwoPlanes, 32), Blit555From32);
  EXPECT_EQ(FindBlitter(DisplayMode::k565, 16), Blit16From16);
  EXPECT_EQ(FindBlitter(DisplayMode::k565Swapped, 24), Blit565SwappedFrom24);
  EXPECT_EQ(FindBlitter(DisplayMode::kRgb24, 1), Blit24From1);
  EXPECT_EQ(FindBlitter(DisplayMode::kBgr24, 16), BlitBGR24From16);
  EXPECT_EQ(FindBlitter(DisplayMode::kXbgr32, 4), Blit32From4);
  EXPECT_EQ(FindBlitter(DisplayMode::kRgbx32, 32), Blit32From32);
  EXPECT_EQ(FindBlitter(DisplayMode::kMonochrome, 1), BlitMonoFrom1);
  EXPECT_EQ(FindBlitter(DisplayMode::kMonochrome, 16), BlitMonoFrom16);
  EXPECT_EQ(FindBlitter(DisplayMode::kMonochrome, 4), BlitMonoFrom4);
  EXPECT_EQ(FindBlitter(DisplayMode::kPacked16Colour, 32), BlitIndex4From32);
  EXPECT_EQ(FindBlitter(DisplayMode::kPlanar16Colour, 2), BlitIndex4From2);
  EXPECT_EQ(FindBlitter(DisplayMode::kPalette8, 24), BlitIndex8From24);
  EXPECT_EQ(FindBlitter(DisplayMode::kPalette8, 8), BlitIndex8From8);
  // Modes 1 and 10 have no table at all.
  for (DisplayMode mode : {DisplayMode::kDib, DisplayMode::kUnused10}) {
    EXPECT_EQ(BlitterTableFor(mode), nullptr);
  }
  // Depth 12 matches neither switch in FindBlitter, so it gives null even for a mode that has a
  // table.
  EXPECT_EQ(FindBlitter(DisplayMode::kRgb24, 12), nullptr);
}

TEST(BlitKernels, VectorAndPlainFormsComputeTheSamePixels) {
  const BlitKernels* vector = VectorBlitKernels();
  // Without a vector form there is nothing to compare, so the test is skipped rather than passed.
  if (vector == nullptr) GTEST_SKIP() << "no vector form on this processor";
  const BlitKernels& plain = PlainBlitKernels();

  // Every 16-bit value, at a length that leaves a tail for the plain form.
  const std::size_t count = 65536 + 13;
  Bytes pixels(2 * count);
  for (std::size_t i = 0; i < count; ++i)
    platform::StoreLittleEndianU16(&pixels[2 * i], static_cast<std::uint16_t>(i * 40503u));
  for (DisplayMode mode : {DisplayMode::k565, DisplayMode::k565Swapped}) {
    Bytes a(2 * count), b(2 * count);
    // Both forms get the same pixels and the mode's lookup, and must agree byte for byte.
    plain.rgb555To565(pixels.data(), a.data(), count, *PixelLookupForMode(mode), mode);
    vector->rgb555To565(pixels.data(), b.data(), count, *PixelLookupForMode(mode), mode);
    EXPECT_EQ(a, b) << ModeNumber(mode);
  }
  for (DisplayMode mode : {DisplayMode::kXrgb32, DisplayMode::kRgbx32, DisplayMode::kXbgr32, DisplayMode::kBgrx32}) {
    Bytes a(4 * count), b(4 * count);
    plain.rgb555To32(pixels.data(), a.data(), count, *PixelLookupForMode(mode), mode);
    vector->rgb555To32(pixels.data(), b.data(), count, *PixelLookupForMode(mode), mode);
    EXPECT_EQ(a, b) << ModeNumber(mode);
  }

  std::mt19937 random(3);
  std::vector<std::uint32_t> table(256);
  for (std::uint32_t& entry : table) entry = static_cast<std::uint32_t>(random());
  // The widths cover an empty row and lengths on either side of 64.
  for (std::uint16_t width : {0, 1, 63, 64, 65, 130, 608}) {
    // Two rows with a gap between them, so a kernel that ran over its row
    // would show.
    const std::size_t stride = std::size_t{width} * 4 + 4;
    // The source stride equals the width, so the two rows of indexes lie back to back.
    Bytes indexes(2 * std::size_t{width} + 1);
    for (std::uint8_t& i : indexes) i = static_cast<std::uint8_t>(random());
    Bytes a(2 * stride, 0xEE), b(2 * stride, 0xEE);
    const BlitBand bandA{indexes.data(), width, a.data(), static_cast<std::ptrdiff_t>(stride), width, 2};
    const BlitBand bandB{indexes.data(), width, b.data(), static_cast<std::ptrdiff_t>(stride), width, 2};
    plain.index8To32(bandA, table.data());
    vector->index8To32(bandB, table.data());
    EXPECT_EQ(a, b) << width;
    // The last spare byte after row 0 must still read 0xEE after the vector form has run.
    EXPECT_EQ(b[stride - 1], 0xEE) << width;

    // Each 32-bit entry is narrowed to its low 16 bits for the 16-bit form.
    std::vector<std::uint16_t> entries16(table.begin(), table.end());
    Bytes a16(2 * stride, 0xEE), b16(2 * stride, 0xEE);
    plain.index8To16(BlitBand{indexes.data(), width, a16.data(), static_cast<std::ptrdiff_t>(stride), width, 2},
                     entries16.data());
    vector->index8To16(BlitBand{indexes.data(), width, b16.data(), static_cast<std::ptrdiff_t>(stride), width, 2},
                       entries16.data());
    EXPECT_EQ(a16, b16) << width;
  }

  // Every rearrangement of 3- and 4-byte pixels, at every width up to 70
  // and a wide one, two rows with gaps between them.
  const BytePattern patterns[] = {
      {3, 3, {2, 1, 0, -1}},   {4, 3, {1, 2, 3, -1}},  {4, 3, {3, 2, 1, -1}}, {3, 4, {-1, 0, 1, 2}},
      {3, 4, {0, 1, 2, -1}},   {3, 4, {-1, 2, 1, 0}},  {3, 4, {2, 1, 0, -1}}, {4, 4, {1, 2, 3, 0}},
      {4, 4, {-1, 3, 2, 1}},   {4, 4, {3, 2, 1, 0}},
  };
  for (const BytePattern& pattern : patterns) {
    for (std::uint16_t width = 0; width <= 71; ++width) {
      // The last pass runs at 608 instead of 71, so widths 0 to 70 and one long row are covered.
      const std::uint16_t w = width == 71 ? 608 : width;
      // Gaps of 3 source bytes and 5 destination bytes follow each row.
      const std::size_t sourceStride = std::size_t{w} * pattern.sourceBytes + 3;
      const std::size_t destStride = std::size_t{w} * pattern.destBytes + 5;
      Bytes pixels(2 * sourceStride);
      for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(random());
      Bytes a(2 * destStride, 0xEE), b(2 * destStride, 0xEE);
      const auto band = [&](Bytes& out) {
        return BlitBand{pixels.data(), static_cast<std::ptrdiff_t>(sourceStride), out.data(),
                        static_cast<std::ptrdiff_t>(destStride), w, 2};
      };
      plain.rearrange(band(a), pattern);
      vector->rearrange(band(b), pattern);
      ASSERT_EQ(a, b) << int{pattern.sourceBytes} << " to " << int{pattern.destBytes} << " bytes, width " << w;
      // The buffer's last five bytes, the gap after the second row, must stay 0xEE.
      EXPECT_EQ(Bytes(b.end() - 5, b.end()), Bytes(5, 0xEE));
    }
  }
}

}  // namespace
}  // namespace movielib::imaging
