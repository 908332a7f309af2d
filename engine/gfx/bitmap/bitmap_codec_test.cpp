// Bitmaps coded by outside codec libraries, made drawable by gfxDecodeBitmap
// through the test codec (engine/gfx/testdata): its data carries the
// arguments it expects, then the bytes XORed with the user value.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitmap_writer.h"
#include "gfx/bitmap/bitmap_decode.h"
#include "gfx/bitmap/bitmap_format.h"
#include "gfx/gfx_test_support.h"
#include "mem/mem.h"
#include "platform/byte_fields.h"

namespace vorlak::gfx {
namespace {

// Equals the number given after TESTCODEC.DLL for the XOR entry in SetUp, so that codec undoes
// what XorCoder does.
constexpr std::uint8_t kKey = 0x5A;

// The test codec's coding; widthError makes the recorded width lie.
bmpw::CodecEncoder XorCoder(std::uint8_t key, int widthError = 0) {
  // Writes the four arguments the codec expects as little-endian 16-bit words, then the body. With
  // widthError 1 the recorded width is one more than the real one, so the codec answers failure.
  return [key, widthError](const bmpw::CodecInput& input) {
    std::vector<std::uint8_t> coded;
    auto word = [&](unsigned value) { platform::AppendField(coded, value & 0xFFFF, 2, platform::ByteOrder::kLittle); };
    word(static_cast<unsigned>(input.width + widthError));
    word(input.height);
    word(input.bitsPerPixel);
    word(static_cast<std::uint16_t>(input.rowBytes));
    for (std::uint8_t byte : input.body) coded.push_back(byte ^ key);
    return coded;
  };
}

// Builds a complete codec-coded record; a failed encode records a test failure and yields an empty
// record.
std::vector<std::uint8_t> Coded(const bmpw::Image& image, const std::string& tag, bmpw::CodecEncoder encoder,
                                bmpw::RowCoding rows = bmpw::RowCoding::kPlain) {
  bmpw::WriteOptions options;
  options.rows = rows;
  options.codec = bmpw::CodecCoding{tag, std::move(encoder)};
  auto record = bmpw::EncodeBitmap(image, options);
  EXPECT_TRUE(record.has_value());
  return record.value_or(std::vector<std::uint8_t>{});
}

bmpw::Image Picture(unsigned bits, std::uint16_t width, std::uint16_t height, bool withTable) {
  bmpw::Image image{width, height, bits, {}, {}};
  const std::size_t bytes = BitmapPackedRowBytes(width, bits) * height;
  // The bytes follow a varied pattern rather than a constant: i = 0 gives 3, i = 1 gives 1 because
  // 7 % 13 is not below 6, and i = 2 gives 3 again.
  for (std::size_t i = 0; i < bytes; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 7 % 13 < 6 ? 3 : i));
  if (bits == 16)
    for (std::size_t i = 1; i < bytes; i += 2) image.pixels[i] &= 0x7F;  // 5-5-5: the top bit is not a pixel bit
  // Stops at 40 entries, so a 4-bit image gets 16 colours and an 8-bit image gets 40.
  if (withTable)
    for (unsigned i = 0; i < (1u << bits) && i < 40; ++i)
      image.colors.push_back({static_cast<std::uint8_t>(i * 6), 0x40, static_cast<std::uint8_t>(255 - i)});
  return image;
}

std::uint16_t FlagsOf(const std::uint8_t* record) { return platform::LoadBigEndianU16(record + 6); }

class GfxBitmapCodecTest : public test_support::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // Sets up three codecs in one library. XOR has a user value equal to kKey, BLANK serves as the
    // codec that claims success without output, and EIGHTCHR has a tag of all eight characters and
    // no number.
    WriteSettings("[Graphics.Decompressors]\r\nXOR=TESTCODEC.DLL;0x5A\r\nBLANK=TESTCODEC.DLL,0x100\r\n"
                  "EIGHTCHR=TESTCODEC.DLL\r\n");
    StartOn(640, 480, 16);
    ASSERT_EQ(gfxGetCodecCount(), 3);
  }

  // Copies the record into a fresh handle because gfxDecodeBitmap works on the handle in place.
  MemHandle HandleWith(const std::vector<std::uint8_t>& record) {
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(record.size()));
    EXPECT_NE(handle, 0);
    if (handle != 0) std::memcpy(memGetPointer(handle), record.data(), record.size());
    return handle;
  }

  static std::vector<std::uint8_t> Contents(MemHandle handle) {
    const auto* block = static_cast<const std::uint8_t*>(memGetPointer(handle));
    return {block, block + memGetHandleSize(handle)};
  }
};

TEST_F(GfxBitmapCodecTest, CodedRecordsDecodeInPlaceToTheWrittenPixels) {
  struct Case {
    const char* name;
    bmpw::Image image;
    bmpw::RowCoding rows;
    const char* tag;
    std::uint8_t key;
  } const cases[] = {
      {"8-bit rows with a colour table", Picture(8, 13, 5, true), bmpw::RowCoding::kPlain, "XOR", kKey},
      {"4-bit rows", Picture(4, 9, 3, true), bmpw::RowCoding::kPlain, "XOR", kKey},
      {"16-bit plain rows", Picture(16, 7, 4, false), bmpw::RowCoding::kPlain, "XOR", kKey},
      {"16-bit run-length rows", Picture(16, 11, 3, false), bmpw::RowCoding::kRunLength, "XOR", kKey},
      {"24-bit rows", Picture(24, 5, 2, false), bmpw::RowCoding::kPlain, "XOR", kKey},
      {"tag of all eight characters", Picture(8, 4, 2, false), bmpw::RowCoding::kPlain, "EIGHTCHR", 0},
      // Output equal to the engine's first fill is real output all the same.
      {"all-zero pixels", bmpw::Image{4, 2, 8, std::vector<std::uint8_t>(8, 0), {}}, bmpw::RowCoding::kPlain, "XOR",
       kKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemHandle handle = HandleWith(Coded(c.image, c.tag, XorCoder(c.key), c.rows));
    ASSERT_NE(handle, 0);
    ASSERT_EQ(gfxDecodeBitmap(handle), 0);
    const std::vector<std::uint8_t> decoded = Contents(handle);
    const std::uint16_t flags = FlagsOf(decoded.data());
    // A drawable record carries no compression bits, and a 16-bit one must be flagged as already
    // in processor order.
    EXPECT_EQ(flags & kBitmapCompressionMask, 0);
    if (c.image.bitsPerPixel == 16) {
      EXPECT_TRUE(flags & kBitmapProcessorOrder16);
    }
    BitmapPixels pixels;
    // Reads the drawable record back as pixels so they can be compared with the image the writer
    // started from.
    ASSERT_EQ(DecodeBitmap(decoded, pixels), 0);
    EXPECT_EQ(pixels.pixels, c.image.pixels);
    ASSERT_GE(pixels.colors.size(), c.image.colors.size());
    // Only the blue channel is compared; its values, 255 - i, differ for every entry.
    for (std::size_t i = 0; i < c.image.colors.size(); ++i) EXPECT_EQ(pixels.colors[i].blue, c.image.colors[i].blue);
    EXPECT_EQ(memFreeHandle(handle), 0);
  }
}

TEST_F(GfxBitmapCodecTest, FailuresLeaveTheHandleAsItWas) {
  const bmpw::Image image = Picture(8, 6, 3, false);
  const std::vector<std::uint8_t> good = Coded(image, "XOR", XorCoder(kKey));
  // Overwrites four bytes at the given offset in big-endian order, the way the record's size
  // fields are stored.
  auto patched = [&](std::size_t at, std::uint32_t value) {
    std::vector<std::uint8_t> record = good;
    for (int i = 0; i < 4; ++i) record[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    return record;
  };
  std::vector<std::uint8_t> badFormat = good;
  // Replaces the format bits in the low byte of the flags with 5, a value the pixel-format check
  // refuses.
  badFormat[7] = static_cast<std::uint8_t>((badFormat[7] & ~kBitmapFormatMask) | 5);
  // decodedSize sits at byte 16 and codedSize at byte 20, after the 8-byte header and the 8-byte
  // tag. good.size() - 23 is one byte more than can follow those 24 bytes, and a record cut to 20
  // bytes ends before codedSize.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> record;
    GfxErr error;
  } const cases[] = {
      {"no codec has the tag", Coded(image, "OTHER", XorCoder(kKey)), kGfxErrUnknownCodec},
      {"a key that is a prefix of the tag", Coded(image, "XORX", XorCoder(kKey)), kGfxErrUnknownCodec},
      {"the codec answers failure", Coded(image, "XOR", XorCoder(kKey, 1)), kGfxErrBadBitmap},
      {"the codec claims success without output", Coded(image, "BLANK", XorCoder(kKey)), kGfxErrBadBitmap},
      {"coded size past the record's end", patched(20, static_cast<std::uint32_t>(good.size() - 23)),
       kGfxErrBadBitmap},
      {"decoded size beyond any bitmap", patched(16, 0x7FFFFFF0u), kGfxErrBadBitmap},
      {"decoded size 0", patched(16, 0), kGfxErrBadBitmap},
      {"invalid pixel format", badFormat, kGfxErrBadBitmap},
      {"record cut inside the codec header", std::vector<std::uint8_t>(good.begin(), good.begin() + 20),
       kGfxErrBadBitmap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemHandle handle = HandleWith(c.record);
    ASSERT_NE(handle, 0);
    // The error is both returned and kept for gfxGetError.
    EXPECT_EQ(gfxDecodeBitmap(handle), c.error);
    EXPECT_EQ(gfxGetError(), c.error);
    // Every failure must leave the caller's bytes untouched, since the new block is swapped in
    // only after a success.
    EXPECT_EQ(Contents(handle), c.record);
    EXPECT_EQ(memFreeHandle(handle), 0);
  }
}

}  // namespace
}  // namespace vorlak::gfx
