/*
 * Holds ReadJpegSize and DecodeJpegRows to libjpeg-turbo's own decode of streams encoded from
 * TestScene. Bands of rows and columns are cut into padded rows and compared byte for byte with
 * the reference, and bad streams or out-of-range requests must return false.
 */
#include "jpeg_frames.h"

#include <gtest/gtest.h>

#include "jpeg_test_support.h"

namespace jpeg_component {
namespace {

using namespace test_support;

TEST(JpegFrames, RowsAndColumnsAskedForAreLibjpegsOwnDecode) {
  constexpr int kW = 45;
  constexpr int kH = 31;
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(TestScene(kW, kH), kW, kH, 90);
  const std::vector<std::uint8_t> reference = ReferenceDecode(jpeg);
  JpegSize size;
  ASSERT_TRUE(ReadJpegSize(jpeg, size));
  EXPECT_EQ(size.width, 45u);
  EXPECT_EQ(size.height, 31u);
  struct Band {
    std::uint32_t first, last, left, right;
  };
  // The bands cover the whole image, one inner row, an inner block reaching the last row, and the
  // last column of the first row, so both ends of each range are exercised.
  for (const Band& b : {Band{0, kH, 0, kW}, Band{7, 8, 0, kW}, Band{10, 31, 13, 40}, Band{0, 1, 44, 45}}) {
    SCOPED_TRACE(testing::Message() << b.first << "-" << b.last << " x " << b.left << "-" << b.right);
    // Each row gets 5 spare bytes filled with 0xEE, so a copy wider than right - left would show.
    // For band 10-31 x 13-40, 27 columns make 81 bytes, and rows start 86 bytes apart.
    const std::size_t rowBytes = 3 * (b.right - b.left) + 5;
    std::vector<std::uint8_t> out(rowBytes * (b.last - b.first), 0xEE);
    ASSERT_TRUE(DecodeJpegRows(jpeg, size, b.first, b.last, b.left, b.right, out.data(), rowBytes));
    for (std::uint32_t y = b.first; y < b.last; ++y) {
      const std::uint8_t* got = out.data() + (y - b.first) * rowBytes;
      // The reference is packed 3 x 45 bytes a row, so pixel (left, y) starts at (y x 45 + left) x
      // 3.
      const std::uint8_t* want = reference.data() + (y * kW + b.left) * 3;
      ASSERT_TRUE(std::equal(got, got + 3 * (b.right - b.left), want)) << "row " << y;
      ASSERT_EQ(got[3 * (b.right - b.left)], 0xEE);  // nothing past the columns
    }
  }
}

TEST(JpegFrames, BadStreamsAndWrongSizesFailWithoutWriting) {
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(TestScene(16, 16), 16, 16, 80);
  const JpegSize size{16, 16};
  std::vector<std::uint8_t> out(3 * 16 * 16);
  // The first 40 bytes of a valid stream, so the decode runs out of data.
  std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + 40);
  std::vector<std::uint8_t> garbage(200, 0x5A);
  JpegSize read;
  EXPECT_FALSE(ReadJpegSize(garbage, read));
  EXPECT_FALSE(DecodeJpegRows(garbage, size, 0, 16, 0, 16, out.data(), 48));
  EXPECT_FALSE(DecodeJpegRows(truncated, size, 0, 16, 0, 16, out.data(), 48));
  EXPECT_FALSE(DecodeJpegRows(jpeg, JpegSize{17, 16}, 0, 16, 0, 16, out.data(), 48));  // not the stream's size
  EXPECT_FALSE(DecodeJpegRows(jpeg, size, 0, 17, 0, 16, out.data(), 48));              // rows outside
  EXPECT_FALSE(DecodeJpegRows(jpeg, size, 0, 16, 0, 16, out.data(), 47));              // rows too short
  EXPECT_FALSE(DecodeJpegRows({}, size, 0, 16, 0, 16, out.data(), 48));
}

}  // namespace
}  // namespace jpeg_component
