#include "utilities/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "testing/game_test_support.h"
#include "platform/byte_fields.h"

namespace game {
namespace {

using BitmapFileTest = test_support::EngineTest;

std::vector<std::uint8_t> ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return platform::LoadLittleEndianU32(bytes.data() + at);
}

// A 16-bit picture three pixels wide (rows padded to 8 bytes) and two high,
// read back from the file byte for byte: file header, DIB header with its
// image size filled in, and every pixel.
TEST_F(BitmapFileTest, WritesA16BitDibThatReadsBackPixelForPixel) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = 3;
  header.biHeight = 2;
  header.biPlanes = 1;
  header.biBitCount = 16;
  header.biCompression = BI_RGB;
  const std::vector<std::uint8_t> pixels{0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C, 0, 0,
                                         0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42, 0, 0};
  ASSERT_EQ(BitmapImageSize(header), pixels.size());

  const std::string path = folder_.Host(ScreenDumpName("astak", 12));
  EXPECT_EQ(ScreenDumpName("astak", 12), "astak12.bmp");
  ASSERT_TRUE(WriteBitmapFile(FileSpec(path.c_str()), header, pixels.data()));
  const std::vector<std::uint8_t> file = ReadHost(path);
  ASSERT_EQ(file.size(), 14 + 40 + pixels.size());
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 6), 0u);
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 14), 40u);
  EXPECT_EQ(Le32(file, 18), 3u);
  EXPECT_EQ(Le32(file, 22), 2u);
  EXPECT_EQ(file[28], 16);
  EXPECT_EQ(Le32(file, 34), pixels.size()) << "the image size is stored";
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + 54));

  // Written again over a longer file: nothing of the old one is left.
  ASSERT_TRUE(WriteBitmapFile(FileSpec(path.c_str()), header, pixels.data()));
  EXPECT_EQ(ReadHost(path).size(), file.size());

  // Run-length pictures keep their own size.
  header.biCompression = 1;
  header.biSizeImage = 5;
  EXPECT_EQ(BitmapImageSize(header), 5u);

  // A file that cannot be made is skipped.
  header.biCompression = BI_RGB;
  const std::string nowhere = folder_.Host("missing/folder/x.bmp");
  EXPECT_FALSE(WriteBitmapFile(FileSpec(nowhere.c_str()), header, pixels.data()));
}

}  // namespace
}  // namespace game
