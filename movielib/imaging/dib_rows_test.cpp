/*
 * Checks each row routine against small hand-built images: the flip to bottom-up order, the
 * per-pixel byte order, the channel widening and the nibble packing. It also checks that bytes
 * past each row's written pixels, and whole destinations under a zero width or height, are left as
 * they were. Destinations are prefilled with 0xEE so any stray write shows.
 */
#include <gtest/gtest.h>

#include <vector>

#include "imaging/dib_rows.h"

namespace movielib::imaging {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DIBRows32To24, TurnsRowsBottomUpIntoBlueGreenRed) {
  // 3 x 2: the DIB rows are 12 bytes (9 used), the first holding the
  // source's second row.
  const Bytes source = {0, 0x11, 0x12, 0x13, 0, 0x21, 0x22, 0x23, 0, 0x31, 0x32, 0x33,
                        0, 0x41, 0x42, 0x43, 0, 0x51, 0x52, 0x53, 0, 0x61, 0x62, 0x63};
  Bytes dest(24, 0xEE);
  DIBRows32To24(source.data(), dest.data(), 3, 2);
  // Destination row 0 comes from source row 1: pad, 0x41, 0x42, 0x43 becomes 0x43, 0x42, 0x41. The
  // last three bytes of each row are padding and keep 0xEE.
  EXPECT_EQ(dest, (Bytes{0x43, 0x42, 0x41, 0x53, 0x52, 0x51, 0x63, 0x62, 0x61, 0xEE, 0xEE, 0xEE,  //
                         0x13, 0x12, 0x11, 0x23, 0x22, 0x21, 0x33, 0x32, 0x31, 0xEE, 0xEE, 0xEE}));
}

TEST(DIBRows24To24, SwapsRedAndBlueOfExactlyWidthPixels) {
  struct Case {
    std::uint16_t width;
    Bytes source;  // two rows
    Bytes expected;
  };
  // Widths 1 and 2 show that destination rows keep their 4- and 8-byte strides while only 3 and 6
  // bytes of each are written.
  const Case cases[] = {
      {1, {1, 2, 3, 4, 5, 6}, {6, 5, 4, 0xEE, 3, 2, 1, 0xEE}},
      {2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {9, 8, 7, 12, 11, 10, 0xEE, 0xEE, 3, 2, 1, 6, 5, 4, 0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    Bytes dest(c.expected.size(), 0xEE);
    DIBRows24To24(c.source.data(), dest.data(), c.width, 2);
    EXPECT_EQ(dest, c.expected) << "width " << c.width;
  }
}

TEST(DIBRows16To24, WidensEachFiveBitChannelByRepeatingItsBits) {
  struct Case {
    std::uint16_t pixel;
    Bytes blueGreenRed;
  };
  // 0x7C00 holds red 31, widened to 255 in the third byte; green 16 gives 132; blue 1 gives 8.
  const Case cases[] = {
      {0x7C00, {0x00, 0x00, 0xFF}},          // red 31
      {0x0000 | (16 << 5), {0x00, 132, 0}},  // green 16
      {0x0001, {0x08, 0x00, 0x00}},          // blue 1
      {0xFFFF, {0xFF, 0xFF, 0xFF}},          // bit 15 ignored
      {0x8000, {0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    // Width 1: the source row is padded to 4 bytes, the DIB row is 4 bytes.
    const Bytes source = {static_cast<std::uint8_t>(c.pixel), static_cast<std::uint8_t>(c.pixel >> 8), 0, 0};
    Bytes dest(4, 0xEE);
    DIBRows16To24(source.data(), dest.data(), 1, 1);
    EXPECT_EQ(dest, (Bytes{c.blueGreenRed[0], c.blueGreenRed[1], c.blueGreenRed[2], 0xEE})) << std::hex << c.pixel;
  }
}

TEST(DIBRowsCopy, CopiesWholeWordsLastRowFirst) {
  const Bytes source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Bytes dest(12);
  // One 4-byte word per row over three rows: the rows come back in reverse order, each unchanged.
  DIBRowsCopy(source.data(), dest.data(), 1, 3);
  EXPECT_EQ(dest, (Bytes{9, 10, 11, 12, 5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(DIBRows2To4, GivesEachTwoBitValueItsOwnNibble) {
  // Width 5: source rows of 4 bytes (16 pixels), destination rows of 4 bytes
  // (8 pixels); pixels 0-4 are 3, 2, 1, 0, 3 in the second source row.
  const Bytes source = {0xFF, 0xFF, 0xFF, 0xFF, 0xE4, 0xC0, 0x00, 0x00};
  Bytes dest(8, 0xEE);
  DIBRows2To4(source.data(), dest.data(), 5, 2);
  // Row 0 takes source bytes 0xE4, 0xC0, whose pixels 3, 2, 1, 0, 3 pack to 0x32, 0x10, 0x30, with
  // the nibble and byte past pixel 4 zeroed. Row 1 takes the all-ones row and gives 0x33, 0x33,
  // 0x30, 0x00.
  EXPECT_EQ(dest, (Bytes{0x32, 0x10, 0x30, 0x00, 0x33, 0x33, 0x30, 0x00}));
}

TEST(CopyDIB24ToRGB24, TurnsBottomUpDibRowsIntoTopDownRedGreenBlue) {
  // Width 1: DIB rows of 4 bytes, destination rows of 3.
  const Bytes source = {1, 2, 3, 0, 4, 5, 6, 0};
  Bytes dest(7, 0xEE);
  CopyDIB24ToRGB24(source.data(), dest.data(), 1, 2);
  // Six bytes are written and the seventh stays 0xEE, because destination rows are packed at 3
  // bytes.
  EXPECT_EQ(dest, (Bytes{6, 5, 4, 3, 2, 1, 0xEE}));
}

TEST(SwapLongArray, SwapsEveryValueOfTheCount) {
  std::vector<std::uint32_t> values(10);
  for (std::uint32_t i = 0; i < 10; ++i) values[i] = 0x01020300u + i;
  SwapLongArray(values.data(), 9);
  // 0x01020300 + i with its bytes reversed is 0x00030201 with i in the top byte.
  for (std::uint32_t i = 0; i < 9; ++i) EXPECT_EQ(values[i], 0x00030201u | (i << 24)) << i;
  // The tenth value lies past the count and keeps its byte order.
  EXPECT_EQ(values[9], 0x01020309u);
}

TEST(DibRows, ZeroSizesWriteNothing) {
  const Bytes source(64, 0x55);
  Bytes dest(64, 0xEE);
  DIBRows32To24(source.data(), dest.data(), 0, 4);
  DIBRows24To24(source.data(), dest.data(), 4, 0);
  DIBRows16To24(source.data(), dest.data(), 0, 0);
  DIBRows2To4(source.data(), dest.data(), 0, 4);
  CopyDIB24ToRGB24(source.data(), dest.data(), 4, 0);
  DIBRowsCopy(source.data(), dest.data(), 0, 4);
  // Each call has a zero width or height, so none of the 64 bytes changes.
  EXPECT_EQ(dest, Bytes(64, 0xEE));
}

}  // namespace
}  // namespace movielib::imaging
