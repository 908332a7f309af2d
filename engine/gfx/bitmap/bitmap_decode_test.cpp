/*
 * Builds big-endian tBMP records in memory and checks what DecodeBitmap makes of them: plain rows
 * at each depth, 16-bit byte order, colour tables, 8- and 16-bit run-length rows, both LZ layouts,
 * and a table of damaged records with the error each must give. Record appends fields through a
 * BigEndianWriter in call order, so the header always comes first and each chained call adds body
 * bytes after it. Take hands over the finished bytes, and Decode wraps the call for records
 * expected to succeed.
 */
#include "gfx/bitmap/bitmap_decode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/big_endian.h"
#include "gfx/bitmap/bitmap_format.h"

namespace vorlak::gfx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A record written field by field: header, then the given body words/bytes.
class Record {
 public:
  // The eight header bytes, in the order DecodeBitmap reads them: width, height, signed row
  // distance, flags.
  Record(std::uint16_t width, std::uint16_t height, std::int16_t rowBytes, std::uint16_t flags) {
    w_.U16(width);
    w_.U16(height);
    w_.I16(rowBytes);
    w_.U16(flags);
  }
  // Each chained call appends after what is already written, with no padding or alignment, so the
  // body is exactly the bytes a test lists.
  Record& U8(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) w_.U8(b);
    return *this;
  }
  Record& U16(std::initializer_list<std::uint16_t> words) {
    for (std::uint16_t v : words) w_.U16(v);
    return *this;
  }
  Record& U32(std::uint32_t v) {
    w_.U32(v);
    return *this;
  }
  Bytes Take() { return w_.Take(); }

 private:
  BigEndianWriter w_;
};

// EXPECT_EQ rather than ASSERT: a failed decode is reported, but the test goes on with whatever
// the decoder left in the pixels.
BitmapPixels Decode(const Bytes& record) {
  BitmapPixels pixels;
  EXPECT_EQ(DecodeBitmap(record, pixels), 0);
  return pixels;
}

TEST(GfxBitmapPlain, RowsDropTheirPaddingAtEveryDepth) {
  // 8-bit, 3 x 2, rows padded to 4.
  BitmapPixels p = Decode(Record(3, 2, 4, kBitmapFormat8).U8({1, 2, 3, 0xAA, 4, 5, 6, 0xBB}).Take());
  // Stride 3, not the record's 4: the decoded grid keeps only packed pixel bytes, so 0xAA and 0xBB
  // are gone.
  EXPECT_EQ(p.bitsPerPixel, 8u);
  EXPECT_EQ(p.stride, 3u);
  EXPECT_EQ(p.pixels, (Bytes{1, 2, 3, 4, 5, 6}));
  // Plain rows write every pixel, so DecodeBitmap clears the coverage.
  EXPECT_TRUE(p.coverage.empty());
  EXPECT_FALSE(p.hasColorTable);

  // 1-bit, 10 wide: two bytes a row; the last row may end without padding.
  p = Decode(Record(10, 2, 4, kBitmapFormat1).U8({0xA5, 0xC0, 0, 0, 0x0F, 0x40}).Take());
  // The second row starts 4 bytes in, at 0x0F; the record holds (2 - 1) * 4 + 2 = 6 bytes, exactly
  // the least DecodePlainRows accepts.
  EXPECT_EQ(p.pixels, (Bytes{0xA5, 0xC0, 0x0F, 0x40}));

  // 4-bit, 3 wide.
  p = Decode(Record(3, 1, 2, kBitmapFormat4).U8({0x12, 0x30}).Take());
  EXPECT_EQ(p.pixels, (Bytes{0x12, 0x30}));

  // 24-bit stays blue, green, red.
  p = Decode(Record(1, 1, 4, kBitmapFormat24).U8({9, 8, 7, 0}).Take());
  EXPECT_EQ(p.pixels, (Bytes{9, 8, 7}));
}

TEST(GfxBitmapPlain, SixteenBitPixelsEndInProcessorOrder) {
  BitmapPixels p = Decode(Record(2, 1, 4, kBitmapFormat16).U16({0x7C00, 0x001F}).Take());
  // 0x7C00 written big-endian as 7C 00 comes out 00 7C; two pixels are too few for a 16-byte
  // block, so Put16 swaps word by word.
  EXPECT_EQ(p.pixels, (Bytes{0x00, 0x7C, 0x1F, 0x00}));
  // Already in processor order: not swapped again.
  p = Decode(Record(2, 1, 4, kBitmapFormat16 | kBitmapProcessorOrder16).U8({0x00, 0x7C, 0x1F, 0x00}).Take());
  EXPECT_EQ(p.pixels, (Bytes{0x00, 0x7C, 0x1F, 0x00}));
}

TEST(GfxBitmapColorTable, EntriesConvertAndPadToTheColourCount) {
  // 24-bit entries (blue, green, red): two of the sixteen 4-bit colours.
  BitmapPixels p = Decode(Record(2, 1, 1, kBitmapFormat4 | kBitmapHasColorTable)
                              .U16({5 + 6 + 1})  // one spare byte before the pixels
                              .U8({0, 24, 1, 10, 20, 30, 40, 50, 60, 0xEE, 0x01})
                              .Take());
  // The length word 12 covers the five table-header bytes, two 3-byte entries and the spare 0xEE;
  // the decoder drops the whole length, so the pixel byte is 0x01. Count byte 1 means two entries,
  // and 4-bit pixels give 16 colour slots, the rest zero.
  ASSERT_TRUE(p.hasColorTable);
  ASSERT_EQ(p.colors.size(), 16u);
  EXPECT_EQ(p.colors[0], (BitmapColor{30, 20, 10}));
  EXPECT_EQ(p.colors[1], (BitmapColor{60, 50, 40}));
  EXPECT_EQ(p.colors[2], BitmapColor{});
  EXPECT_EQ(p.pixels, (Bytes{0x01}));

  // 16-bit 5-5-5 entries low byte first; entries past the colour count dropped.
  p = Decode(Record(8, 1, 1, kBitmapFormat1 | kBitmapHasColorTable)
                 .U16({5 + 6})
                 .U8({0, 16, 2, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x5A})
                 .Take());
  ASSERT_EQ(p.colors.size(), 2u);
  // Bytes 00 7C reversed give 0x7C00: red field 0x1F, shifted left 3, is 0xF8. Count byte 2 means
  // three entries; the third lies past the 1-bit colour count of 2.
  EXPECT_EQ(p.colors[0], (BitmapColor{0xF8, 0, 0}));
  EXPECT_EQ(p.colors[1], (BitmapColor{0, 0xF8, 0}));
  EXPECT_EQ(p.pixels, (Bytes{0x5A}));
}

TEST(GfxBitmapRle8, LiteralsAndFillsFillEachRow) {
  // The fill byte lies outside the first row's count.
  BitmapPixels bad;
  // Count 4 ends the row right after control 0x82, a fill of three, so its value byte 9 is outside
  // the row and the decode fails.
  EXPECT_EQ(DecodeBitmap(Record(5, 1, 8, kBitmapFormat8 | kBitmapRowsRle8).U16({4}).U8({0x01, 7, 8, 0x82, 9}).Take(),
                         bad),
            kGfxErrBadBitmap);

  const BitmapPixels p = Decode(Record(5, 2, 8, kBitmapFormat8 | kBitmapRowsRle8)
                 .U16({5})
                 .U8({0x01, 7, 8, 0x82, 9})
                 .U16({4})
                 .U8({0x83, 0, 0x00, 6})  // a zero fill of 4, one literal
                 .Take());
  // Row 1: literal of two (0x01), then three 9s (0x82). Row 2: four zeros (0x83), marked 2 in the
  // coverage, then a literal of one (0x00).
  EXPECT_EQ(p.pixels, (Bytes{7, 8, 9, 9, 9, 0, 0, 0, 0, 6}));
  EXPECT_EQ(p.coverage, (Bytes{1, 1, 1, 1, 1, 2, 2, 2, 2, 1}));
}

// Rows: a skip of 1 then a fill of 2 and a skip ending the row; a blank
// record of S = 4 (5 rows); a literal run of 3 (padded), skip 0.
TEST(GfxBitmapRle16, RunsSkipsAndBlankRows) {
  const Bytes record = Record(4, 7, 8, kBitmapFormat16 | kBitmapRowsRle16)
                           .U16({2, 1})
                           .U16({0x8002, 5, 0x1234, 0x1234})
                           .U16({0, 4})
                           .U16({3, 0})
                           .U16({0x0003, 0, 0x0001, 0x0002, 0x0003, 0x0000})
                           .Take();
  const BitmapPixels p = Decode(record);
  ASSERT_EQ(p.pixels.size(), 4u * 2 * 7);
  // Row 0 starts at x = 1 (S), the fill 0x1234 lands low byte first in pixels 1 and 2, and the
  // skip of 5 leaves pixel 3 and passes the width, ending the row.
  EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.begin() + 8), (Bytes{0, 0, 0x34, 0x12, 0x34, 0x12, 0, 0}));
  EXPECT_EQ(Bytes(p.coverage.begin(), p.coverage.begin() + 4), (Bytes{0, 1, 1, 0}));
  // The blank record covers min(4 + 1, 7 - 1) = 5 rows, coverage 4 to 23.
  for (std::size_t i = 4; i < 24; ++i) EXPECT_EQ(p.coverage[i], kBitmapPixelUntouched) << i;
  // Row 6 begins at 6 * stride 8 = 48; three literal pixels take four words with their padding,
  // the run data ends at x = 3, so the last pixel is left and zeroed.
  EXPECT_EQ(Bytes(p.pixels.begin() + 48, p.pixels.end()), (Bytes{1, 0, 2, 0, 3, 0, 0, 0}));
  EXPECT_EQ(Bytes(p.coverage.begin() + 24, p.coverage.end()), (Bytes{1, 1, 1, 0}));
}

TEST(GfxBitmapRle16, ProcessorOrderPixelsAreNotSwapped) {
  const BitmapPixels p = Decode(Record(2, 1, 4, kBitmapFormat16 | kBitmapRowsRle16 | kBitmapProcessorOrder16)
                                    .U16({2, 0})
                                    .U16({0x0002, 0})
                                    .U8({0x34, 0x12, 0x78, 0x56})
                                    .Take());
  // With kBitmapProcessorOrder16 set, the literal bytes pass through unchanged.
  EXPECT_EQ(p.pixels, (Bytes{0x34, 0x12, 0x78, 0x56}));
}

TEST(GfxBitmapLzBody, BothHeaderLayoutsExpand) {
  for (std::uint16_t kind : {kBitmapLz, kBitmapLzLong}) {
    Record r(2, 1, 4, static_cast<std::uint16_t>(kBitmapFormat8 | kind));
    // Size 4 at offset 8, a 32-bit field ExpandLz skips, then dictionary 4096, a single bit inside
    // the accepted range; the expanded body is one row of rowBytes 4.
    r.U32(4).U32(0xDEADBEEF).U16({4096});
    // The long layout has four more bytes before the stream, which is why ExpandLz starts it at a
    // different offset.
    if (kind == kBitmapLzLong) r.U32(0xDEADBEEF);
    r.U8({0x0F, 5, 6, 0, 0});
    const BitmapPixels p = Decode(r.Take());
    EXPECT_EQ(p.pixels, (Bytes{5, 6})) << kind;
  }
}

// Worked limits: the huge blank rle16 record needs 65535 rows of 131070 bytes, about 8.6 billion,
// past kBitmapMaxDecodedBytes, so it fails with the memory error before any row is read; the LZ
// size 0xFFFFFFFF fails the same way before the body is allocated.
TEST(GfxBitmapErrors, DamagedRecordsAreRefused) {
  struct Case {
    const char* what;
    Bytes record;
    GfxErr err;
  };
  const std::uint16_t k8 = kBitmapFormat8;
  // Dictionaries 8192 and 128 are single bits but outside the bit bounds; 300 is not a power of
  // two. Each label goes into the failure message.
  const Case cases[] = {
      {"short header", {0, 1, 0, 1, 0, 4}, kGfxErrBadBitmap},
      {"format 5", Record(1, 1, 4, 5).U8({0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"zero width", Record(0, 1, 4, k8).U8({0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"zero height", Record(1, 0, 4, k8).Take(), kGfxErrBadBitmap},
      {"row bytes below the width", Record(5, 1, 4, k8).U8({0, 0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"plain rows truncated", Record(4, 2, 4, k8).U8({0, 0, 0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"unknown row coding", Record(1, 1, 4, k8 | 0x20).U8({0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"card compression", Record(1, 1, 4, k8 | kBitmapCardCompressed).U8({0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"compression 0x300", Record(1, 1, 4, k8 | 0x300).U8({0, 0, 0, 0}).Take(), kGfxErrBadBitmap},
      {"rle8 count past the end", Record(2, 1, 4, k8 | kBitmapRowsRle8).U16({9}).U8({0x01, 1, 2}).Take(),
       kGfxErrBadBitmap},
      {"rle8 rows missing", Record(2, 2, 4, k8 | kBitmapRowsRle8).U16({3}).U8({0x01, 1, 2}).Take(), kGfxErrBadBitmap},
      {"rle16 words past the end",
       Record(2, 1, 4, kBitmapFormat16 | kBitmapRowsRle16).U16({3, 0, 0x8002, 0, 1, 1}).Take(), kGfxErrBadBitmap},
      {"rle16 literal past its words",
       Record(4, 1, 8, kBitmapFormat16 | kBitmapRowsRle16).U16({2, 0, 0x0004, 0, 1, 1}).Take(), kGfxErrBadBitmap},
      {"rle16 of 8-bit pixels", Record(2, 1, 4, k8 | kBitmapRowsRle16).U16({0, 0}).Take(), kGfxErrBadBitmap},
      {"rle16 rows missing", Record(2, 3, 4, kBitmapFormat16 | kBitmapRowsRle16).U16({0, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz dictionary 300", Record(1, 1, 4, k8 | kBitmapLz).U32(1).U32(0).U16({300}).U8({0xFF, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz dictionary 8192", Record(1, 1, 4, k8 | kBitmapLz).U32(1).U32(0).U16({8192}).U8({0xFF, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz dictionary 128", Record(1, 1, 4, k8 | kBitmapLz).U32(1).U32(0).U16({128}).U8({0xFF, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz header truncated", Record(1, 1, 4, k8 | kBitmapLz).U32(1).Take(), kGfxErrBadBitmap},
      {"lz stream short", Record(1, 1, 4, k8 | kBitmapLz).U32(4).U32(0).U16({4096}).U8({0xFF, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz body short of the rows", Record(1, 2, 4, k8 | kBitmapLz).U32(1).U32(0).U16({4096}).U8({0xFF, 1}).Take(),
       kGfxErrBadBitmap},
      {"lz size beyond the limit",
       Record(1, 1, 4, k8 | kBitmapLz).U32(0xFFFFFFFF).U32(0).U16({4096}).U8({0xFF, 1}).Take(), kGfxErrNoMemory},
      {"huge blank rle16", Record(0xFFFF, 0xFFFF, 0, kBitmapFormat16 | kBitmapRowsRle16).U16({0, 0xFFFF}).Take(),
       kGfxErrNoMemory},
      {"colour table past the end", Record(1, 1, 4, k8 | kBitmapHasColorTable).U16({40}).U8({0, 24, 0, 1, 2, 3}).Take(),
       kGfxErrBadBitmap},
      {"colour table too small for its count",
       Record(1, 1, 4, k8 | kBitmapHasColorTable).U16({8}).U8({0, 24, 1, 1, 2, 3, 0, 0, 0, 0}).Take(),
       kGfxErrBadBitmap},
      {"colour entries of 8 bits", Record(1, 1, 4, k8 | kBitmapHasColorTable).U16({6}).U8({0, 8, 0, 1, 0}).Take(),
       kGfxErrBadBitmap},
      {"codec record", Record(1, 1, 4, k8 | kBitmapExternalCodec).U8({'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}).U32(4).U32(0).Take(),
       kGfxErrUnknownCodec},
      {"codec record truncated", Record(1, 1, 4, k8 | kBitmapExternalCodec).U8({'A', 'B'}).Take(), kGfxErrBadBitmap},
  };
  // A fresh BitmapPixels for each case, so no case sees buffers another left behind.
  for (const Case& c : cases) {
    BitmapPixels p;
    EXPECT_EQ(DecodeBitmap(c.record, p), c.err) << c.what;
  }
}

}  // namespace
}  // namespace vorlak::gfx
