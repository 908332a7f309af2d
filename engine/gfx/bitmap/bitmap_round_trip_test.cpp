// Records from our writer decode to the pixels written, for every depth,
// row coding and compression.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/bitmap/bitmap_lz.h"

namespace vorlak::gfx {
namespace {

// Runs, repeats and noise, so both fills and literals appear.
bmpw::Image Picture(unsigned bits, std::uint16_t width, std::uint16_t height) {
  // Builds a test image of the given depth and size whose bytes mix equal stretches with
  // pseudo-random ones, plus a colour table for indexed depths.
  bmpw::Image image;
  image.width = width;
  image.height = height;
  image.bitsPerPixel = bits;
  // Total bytes to fill: one packed row for each line of the image.
  const std::size_t bytes = BitmapPackedRowBytes(width, bits) * height;
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < bytes; ++i) {
    // A fixed seed and a linear congruential step draw the same picture on every run, so failures
    // reproduce.
    seed = seed * 1103515245u + 12345u;
    // Of each 37 bytes, the first 20 repeat i / 37 and the other 17 take the seed's upper bits:
    // bytes 0 to 19 are 0, bytes 20 to 36 are noise, and bytes 37 to 56 are 1.
    image.pixels.push_back(i % 37 < 20 ? static_cast<std::uint8_t>(i / 37) : static_cast<std::uint8_t>(seed >> 16));
  }
  // Padding bits of the last byte of each row are not pixels: keep them 0.
  const std::size_t packed = BitmapPackedRowBytes(width, bits);
  // Spare bits in a packed row are packed * 8 minus width times depth, and the loop below runs
  // only when there are some.
  const unsigned spare = static_cast<unsigned>(packed * 8 - std::size_t{width} * bits);
  for (std::size_t y = 0; spare && y < height; ++y)
    image.pixels[y * packed + packed - 1] &= static_cast<std::uint8_t>(0xFF << spare);
  // Indexed depths get a table of 2^bits entries capped at 200: 2 entries for 1 bit, 16 for 4
  // bits, and 200 for 8 bits, which is fewer than the 256 colours the decoder allocates.
  if (bits <= 8)
    for (unsigned i = 0; i < (1u << bits) && i < 200; ++i)
      image.colors.push_back({static_cast<std::uint8_t>(i * 8), static_cast<std::uint8_t>(255 - i), 0x38});
  return image;
}

TEST(GfxBitmapRoundTrip, EveryDepthCodingAndCompression) {
  struct Compression {
    unsigned bits;
    bool longHeader;
  };
  // Pairs of LZ width and long-header choice; only the 10-bit case takes the long header.
  const Compression compressions[] = {{0, false}, {8, false}, {10, true}, {12, false}};
  for (unsigned bits : {1u, 4u, 8u, 16u, 24u}) {
    for (bmpw::RowCoding rows : {bmpw::RowCoding::kPlain, bmpw::RowCoding::kRunLength}) {
      // Run-length rows are tried only for 8- and 16-bit pixels; a later test shows 24-bit ones
      // refused.
      if (rows == bmpw::RowCoding::kRunLength && bits != 8 && bits != 16) continue;
      for (const Compression c : compressions) {
        SCOPED_TRACE(testing::Message() << "bits " << bits << " rle " << (rows == bmpw::RowCoding::kRunLength)
                                        << " lz " << c.bits);
        // The odd width of 37 leaves a partly filled last byte in each row at 1 and 4 bits.
        const bmpw::Image image = Picture(bits, 37, 9);
        bmpw::WriteOptions options;
        options.rows = rows;
        options.lzBits = c.bits;
        options.lzLongHeader = c.longHeader;
        // Only 4-bit images get 16-bit table entries, which are the lossy case checked below; all
        // other depths use 24-bit entries.
        options.tableEntryBits = bits == 4 ? 16 : 24;
        const auto record = bmpw::EncodeBitmap(image, options);
        ASSERT_TRUE(record);
        BitmapPixels pixels;
        ASSERT_EQ(DecodeBitmap(*record, pixels), 0);
        EXPECT_EQ(pixels.bitsPerPixel, bits);
        EXPECT_EQ(pixels.pixels, image.pixels);
        if (rows == bmpw::RowCoding::kRunLength) {
          // Picture leaves drawn empty, and every pixel comes back marked written or zero-filled,
          // never untouched.
          for (std::uint8_t cover : pixels.coverage) ASSERT_NE(cover, kBitmapPixelUntouched);
        }
        // A table comes back exactly when Picture made one, which is for 1, 4 and 8 bits.
        ASSERT_EQ(pixels.hasColorTable, !image.colors.empty());
        for (std::size_t i = 0; i < image.colors.size(); ++i) {
          // Expected values are rounded down to a multiple of the step: green 252 from i = 3 comes
          // back as 248 from a 16-bit entry.
          const int step = options.tableEntryBits == 16 ? 8 : 1;  // 5-bit components lose their low bits
          EXPECT_EQ(pixels.colors[i].red, image.colors[i].red / step * step) << i;
          EXPECT_EQ(pixels.colors[i].green, image.colors[i].green / step * step) << i;
          EXPECT_EQ(pixels.colors[i].blue, image.colors[i].blue / step * step) << i;
        }
      }
    }
  }
}

TEST(GfxBitmapRoundTrip, LongRunsCrossTheRunLimits) {
  // 300 equal 8-bit pixels need several fills of at most 128.
  bmpw::Image image;
  image.width = 300;
  image.height = 1;
  image.bitsPerPixel = 8;
  // The first 150 zeros exceed one fill, since a control byte counts at most 128 pixels.
  image.pixels.assign(300, 0);
  // The second half counts up from 150 and wraps from 255 to 0, so no two neighbours match and the
  // writer must emit literal runs, each also at most 128 long.
  for (std::size_t i = 150; i < 300; ++i) image.pixels[i] = static_cast<std::uint8_t>(i);
  bmpw::WriteOptions options;
  options.rows = bmpw::RowCoding::kRunLength;
  const auto record = bmpw::EncodeBitmap(image, options);
  ASSERT_TRUE(record);
  BitmapPixels pixels;
  ASSERT_EQ(DecodeBitmap(*record, pixels), 0);
  EXPECT_EQ(pixels.pixels, image.pixels);
}

TEST(GfxBitmapRoundTrip, SixteenBitRunLengthRowsLeaveWhatIsNotDrawn) {
  // Rows of a 40-pixel overlay: '.' left untouched, 'f' a flat colour,
  // 'n' noise. Blank stretches at the top, in the middle and at the end.
  const char* const rows[] = {
      "........................................",  //
      "........................................",  //
      "........................................",  //
      "...ffffffnnnn.......fff...nnnnnnn.......",  //
      "ffffffffffffffffffffnnnnnnnnnnnnnnnnnnnn",  //
      "........................................",  //
      "nnnnnn..................................",  //
      ".......................................f",  //
      "........................................",  //
      "........................................",  //
  };
  // Picture fills every pixel with runs and noise; the mask below decides which of those pixels
  // count.
  bmpw::Image image = Picture(16, 40, 10);
  for (std::size_t y = 0; y < 10; ++y) {
    for (std::size_t x = 0; x < 40; ++x) {
      const char kind = rows[y][x];
      // One entry per pixel, row by row, in the same order as the coverage grid the decoder
      // returns.
      image.drawn.push_back(kind != '.');
      if (kind == 'f') {
        // Flat pixels all become 0x1234, stored low byte first as the decoder's output keeps
        // 16-bit pixels.
        image.pixels[(y * 40 + x) * 2] = 0x34;
        image.pixels[(y * 40 + x) * 2 + 1] = 0x12;
      }
    }
  }
  bmpw::WriteOptions options;
  options.rows = bmpw::RowCoding::kRunLength;
  const auto record = bmpw::EncodeBitmap(image, options);
  ASSERT_TRUE(record);
  BitmapPixels pixels;
  ASSERT_EQ(DecodeBitmap(*record, pixels), 0);
  // Only drawn pixels are compared; undrawn ones keep the decoder's zero, and their coverage shows
  // they were skipped.
  for (std::size_t i = 0; i < image.drawn.size(); ++i) {
    ASSERT_EQ(pixels.coverage[i], image.drawn[i] ? kBitmapPixelWritten : kBitmapPixelUntouched) << i;
    if (!image.drawn[i]) continue;
    EXPECT_EQ(pixels.pixels[2 * i], image.pixels[2 * i]) << i;
    EXPECT_EQ(pixels.pixels[2 * i + 1], image.pixels[2 * i + 1]) << i;
  }
  // The blank stretches are one record each: the first row's header says
  // no run data and three rows.
  EXPECT_EQ(BitmapLoadU16(record->data() + kBitmapHeaderSize), 0);
  // A skip of 2 covers the first row plus two more, because the decoder advances y by skip + 1 for
  // a record without data.
  EXPECT_EQ(BitmapLoadU16(record->data() + kBitmapHeaderSize + 2), 2);

  // Other codings cannot leave pixels.
  options.rows = bmpw::RowCoding::kPlain;
  // Plain rows have no way to mark a pixel as undrawn, so an image with a drawn mask makes the
  // writer fail.
  EXPECT_FALSE(bmpw::EncodeBitmap(image, options));
}

TEST(GfxBitmapRoundTrip, LzOfRepetitiveDataShrinksAndExpands) {
  std::vector<std::uint8_t> data;
  // Mostly 'z', with every seventh byte set to the low byte of its index, so long repeats
  // dominate.
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? i : 'z'));
  for (unsigned bits = 8; bits <= 12; ++bits) {
    const auto stream = bmpw::LzCompress(data, bits);
    // The stream must be less than half of the 3000 bytes at every width from 8 to 12 bits.
    EXPECT_LT(stream.size(), data.size() / 2) << bits;
    // The expander gets the exact decoded size, just as ExpandLz sizes its buffer from the record.
    std::vector<std::uint8_t> out(data.size());
    ASSERT_TRUE(BitmapLzExpand(stream, bits, out)) << bits;
    EXPECT_EQ(out, data) << bits;
  }
}

TEST(GfxBitmapRoundTrip, WriterRefusesWhatTheFormatCannotHold) {
  bmpw::Image image = Picture(24, 4, 2);
  bmpw::WriteOptions rle;
  rle.rows = bmpw::RowCoding::kRunLength;
  EXPECT_FALSE(bmpw::EncodeBitmap(image, rle));  // run-length rows of 24-bit pixels
  // Dropping one byte leaves the pixel data a byte short of width times height.
  image.pixels.pop_back();
  EXPECT_FALSE(bmpw::EncodeBitmap(image, {}));  // pixels short of the size
}

}  // namespace
}  // namespace vorlak::gfx
