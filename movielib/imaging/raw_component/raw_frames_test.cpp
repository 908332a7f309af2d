// Raw frames of every depth and both stored layouts decode to the library's
// image layout, whole and by band and columns; short samples are refused.
#include "raw_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace raw_component {
namespace {

// A pixel's value at (x, y) in `bits` bits; for 16, 24 and 32 bits the
// decoded bytes are derived from it.
std::uint32_t Value(int bits, std::uint32_t x, std::uint32_t y) {
  // The multiplier spreads a small coordinate sum over all four bytes, so the bytes of a 24- or
  // 32-bit pixel differ and a swapped pair shows up; at x 1, y 0 the sum is 10 and v is
  // 0x0A1E3246, which is 0x46 at 8 bits and 0x6 at 4.
  const std::uint32_t v = (x * 7 + y * 13 + 3) * 0x01030507u;
  // Thirty-two bits keep v whole; every other depth keeps only its low bits.
  return bits == 32 ? v : v & ((bits == 32 ? 0 : (1u << bits)) - 1);
}

void PutPacked(std::vector<std::uint8_t>& row, int bits, std::uint32_t x, std::uint32_t value) {
  const std::uint32_t perByte = 8 / bits;
  // ORs into a zeroed row with the leftmost pixel in the high bits: at 2 bits, pixel 5 lands in
  // byte 1, shifted left by 4.
  row[x / perByte] |= static_cast<std::uint8_t>(value << (8 - bits - (x % perByte) * bits));
}

// The frame as a file stores it.
std::vector<std::uint8_t> Stored(const RawFrameFormat& f, std::size_t rowBytes) {
  std::vector<std::uint8_t> sample(rowBytes * f.height, 0);
  const bool dib = f.layout == RawLayout::kDib;
  for (std::uint32_t y = 0; y < f.height; ++y) {
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (std::uint32_t x = 0; x < f.width; ++x) {
      const std::uint32_t v = Value(f.depth, x, y);
      std::uint8_t* p = row.data();
      switch (f.depth) {
        case 16:
          // 16-bit words go low byte first for DIB frames and high byte first for movie frames.
          p[2 * x] = static_cast<std::uint8_t>(dib ? v : v >> 8);
          p[2 * x + 1] = static_cast<std::uint8_t>(dib ? v >> 8 : v);
          break;
        case 24:
          // Movie bytes put v's top byte first, the order Decoded reads back; DIB bytes come
          // reversed, so the decoder has to turn them around.
          for (int c = 0; c < 3; ++c) p[3 * x + c] = static_cast<std::uint8_t>(v >> (8 * (dib ? c : 2 - c)));
          break;
        case 32:
          for (int c = 0; c < 4; ++c) p[4 * x + c] = static_cast<std::uint8_t>(v >> (8 * (dib ? c : 3 - c)));
          break;
        default:
          if (f.depth == 8) p[x] = static_cast<std::uint8_t>(v);
          else PutPacked(row, f.depth, x, v);
      }
    }
    // Bottom-up DIB rows are stored last row first: with height 5, row 0 goes to stored row 4.
    const std::uint32_t at = dib && !f.topDown ? f.height - 1 - y : y;
    std::copy(row.begin(), row.end(), sample.begin() + at * rowBytes);
  }
  return sample;
}

// The decoded pixel at column i of a decoded row.
std::uint32_t Decoded(const std::uint8_t* row, int bits, std::uint32_t i) {
  // Decoded 16-bit pixels read as little-endian words, 24 and 32 bits with v's top byte first, and
  // packed depths with the leftmost pixel high.
  switch (bits) {
    case 16:
      return row[2 * i] | (row[2 * i + 1] << 8);
    case 24:
      return (row[3 * i] << 16) | (row[3 * i + 1] << 8) | row[3 * i + 2];
    case 32:
      return (std::uint32_t{row[4 * i]} << 24) | (row[4 * i + 1] << 16) | (row[4 * i + 2] << 8) | row[4 * i + 3];
    case 8:
      return row[i];
    default: {
      const std::uint32_t perByte = 8 / bits;
      return (row[i / perByte] >> (8 - bits - (i % perByte) * bits)) & ((1u << bits) - 1);
    }
  }
}

TEST(RawFrames, EveryDepthAndLayoutDecodesWholeAndByBand) {
  struct Layout {
    RawLayout layout;
    bool topDown;
    const char* name;
  };
  for (const Layout& l : {Layout{RawLayout::kMovie, false, "movie"}, Layout{RawLayout::kDib, false, "dib"},
                          Layout{RawLayout::kDib, true, "top-down dib"}}) {
    const RawLayout layout = l.layout;
    for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " " << l.name);
      // Thirteen pixels fill no whole byte or word at the packed depths, so rows end in padding:
      // at 1 bit the minimum is 2 bytes and a DIB row is 4.
      const RawFrameFormat format{layout, depth, 13, 5, l.topDown};
      const std::size_t minimum = (13 * depth + 7) / 8;
      // Movie rows as tight as may be, and padded by a writer; DIB rows to 4.
      for (std::size_t rowBytes : {layout == RawLayout::kDib ? (minimum + 3) / 4 * 4 : minimum, minimum + 2}) {
        // DIB rows must have the padded length, so minimum + 2 runs only where it equals that
        // length (at 1 and 16 bits); movie rows run at both lengths, and the decoder recovers the
        // row length as sample size over height.
        if (layout == RawLayout::kDib && rowBytes != (minimum + 3) / 4 * 4) continue;
        const std::vector<std::uint8_t> sample = Stored(format, rowBytes);
        ASSERT_TRUE(SampleHoldsFrame(format, sample.size()));
        // The parts are the whole frame, an inner band from column 3 (not a byte boundary at
        // packed depths, so pixels are shifted one by one), and the last row's last pixel.
        struct Part {
          std::uint32_t first, last, left, right;
        } parts[] = {{0, 5, 0, 13}, {1, 4, 3, 11}, {4, 5, 12, 13}};
        for (const Part& part : parts) {
          const std::size_t destRow = DecodedRowBytes(depth, part.right - part.left);
          std::vector<std::uint8_t> image(destRow * (part.last - part.first), 0xCD);
          ASSERT_TRUE(
              DecodeRawRows(format, sample, part.first, part.last, part.left, part.right, image.data(), destRow));
          for (std::uint32_t y = part.first; y < part.last; ++y)
            for (std::uint32_t x = part.left; x < part.right; ++x)
              ASSERT_EQ(Decoded(&image[(y - part.first) * destRow], depth, x - part.left), Value(depth, x, y))
                  << x << "," << y;
        }
      }
    }
  }
}

TEST(RawFrames, RefusesWhatTheSampleOrTheFrameCannotHold) {
  const RawFrameFormat format{RawLayout::kMovie, 24, 10, 4};
  std::vector<std::uint8_t> sample(30 * 4, 0);
  std::vector<std::uint8_t> image(30 * 4);
  EXPECT_TRUE(DecodeRawRows(format, sample, 0, 4, 0, 10, image.data(), 30));
  // One byte short, the movie row length becomes 119 / 4 = 29, below the 30 that 10 pixels need.
  EXPECT_FALSE(DecodeRawRows(format, std::span(sample).first(30 * 4 - 1), 0, 4, 0, 10, image.data(), 30));
  // Row 5 and column 11 lie outside the 10 by 4 frame.
  EXPECT_FALSE(DecodeRawRows(format, sample, 0, 5, 0, 10, image.data(), 30));
  EXPECT_FALSE(DecodeRawRows(format, sample, 0, 4, 2, 11, image.data(), 30));
  // No columns: nothing written, not even through an empty buffer's null.
  EXPECT_TRUE(DecodeRawRows(format, sample, 0, 4, 5, 5, nullptr, 0));
  // A 24-bit DIB row pads 30 bytes to 32, so 124 bytes hold only 3 rows.
  EXPECT_FALSE(
      DecodeRawRows({RawLayout::kDib, 24, 10, 4}, std::span(sample).first(31 * 4), 0, 4, 0, 10, image.data(), 30));
  // Depth 12 has no stored bits.
  EXPECT_FALSE(DecodeRawRows({RawLayout::kMovie, 12, 10, 4}, sample, 0, 4, 0, 10, image.data(), 30));
  EXPECT_FALSE(SampleHoldsFrame({RawLayout::kMovie, 8, 0, 4}, 100));
  // No depth: no row length to divide by, whatever the sample's size.
  EXPECT_FALSE(SampleHoldsFrame({RawLayout::kMovie, 0, 10, 4}, 3));
  EXPECT_FALSE(SampleHoldsFrame({RawLayout::kMovie, 0, 10, 4}, 100));
  EXPECT_EQ(StoredBitsOfDepth(40), 8);
  EXPECT_EQ(StoredBitsOfDepth(33), 1);
  EXPECT_EQ(StoredBitsOfDepth(12), 0);
}

}  // namespace
}  // namespace raw_component
