// Picture parts drawn into device contexts through the raw decompressor:
// bit images of each family, at their size and doubled, fills in the
// background colour, the frame mapped onto the destination, the extended
// header's resolution; checked against images made by plain loops.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "datahandler/data_handler_test_support.h"
#include "imaging/picture_drawing.h"
#include "imaging/picture_parts.h"
#include "imaging/surface_test_support.h"
#include "picture_writer.h"

namespace cincore::test_support {
namespace {

namespace imaging = movielib::imaging;

// Plain 8-bit channels. Xrgb packs them as 0x00RRGGBB, so {0xFF, 0x80, 0x10} becomes 0xFF8010, the
// layout canvas.Pixel is compared in.
struct Rgb {
  std::uint8_t r, g, b;
};

using Canvas = imaging::test_support::TopDownSurface;

// What the 5-5-5 screen keeps of a colour: five bits a channel.
std::uint32_t FiveBits(std::uint32_t xrgb) { return xrgb & 0xF8F8F8; }
std::uint32_t Xrgb(Rgb c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

class PicturePartDrawing : public DataHandlerWorld {
 protected:
  // Only the file and raw decompressor components are loaded; JpegPictureDrawing overrides this to
  // add the JPEG one.
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  // Clears any earlier picture error, reads the whole buffer from offset 0 to its size, and
  // detects the version into a fresh header. EXPECT rather than ASSERT lets a bad detection still
  // return whatever parts are found.
  std::vector<imaging::PicturePart> Parts(const pictw::Bytes& picture) {
    imaging::ClearPictureError();
    imaging::MemoryPictureSource source(picture);
    imaging::PictureReader reader(source, 0, source.Size());
    imaging::PictureHeader header;
    EXPECT_EQ(imaging::DetectMemoryVersion(reader, header), 0);
    return imaging::PictureParts(reader, header);
  }
};

// An image of w x h pixels whose colour at (x, y) is given, as a picture
// of one bit image of the family; the colours it stands for.
struct ImageCase {
  const char* what;
  // Passed straight to the writer's bit image; the case label is the only description of each
  // value.
  std::uint16_t opcode;
  std::uint16_t pixelSize;
  std::uint16_t packType;
};

TEST_F(PicturePartDrawing, BitImagesOfEachFamilyDrawAtTheirSizeAndDoubled) {
  const ImageCase cases[] = {
      {"8-bit indexed, packed", 0x98, 8, 0},
      {"4-bit indexed, unpacked", 0x90, 4, 0},
      {"16-bit words", 0x9A, 16, 3},
      {"32-bit planes", 0x9A, 32, 4},
  };
  constexpr int kW = 24;
  constexpr int kH = 10;
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.what);
    pictw::BitImage image;
    image.opcode = c.opcode;
    image.pixelSize = c.pixelSize;
    image.packType = c.packType;
    image.cmpCount = 3;
    image.width = kW;
    image.height = kH;
    // Row bytes round the bits up to whole 16-bit words: 4-bit gives (96+15)/16*2 = 12, 8-bit 24,
    // 16-bit 48, 32-bit 96.
    const std::size_t rowBytes = (kW * c.pixelSize + 15) / 16 * 2;
    image.rows.assign(rowBytes * kH, 0);
    std::vector<Rgb> expected(kW * kH);
    // Indexed families get a full table (16 entries at 4 bits, 256 at 8); direct families get
    // none, so the index branch below never runs for them.
    const int colours = c.pixelSize <= 8 ? 1 << c.pixelSize : 0;
    for (int i = 0; i < colours; ++i) {
      // Each 16-bit component is an 8-bit value times 0x101, so its high byte is that value: for i
      // = 1, red is 0x2525 and the expected red is 0x25.
      image.colours.push_back({static_cast<std::uint16_t>((i * 37 % 256) * 0x101),
                               static_cast<std::uint16_t>((i * 91 % 256) * 0x101),
                               static_cast<std::uint16_t>((255 - i) * 0x101)});
    }
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint8_t* row = image.rows.data() + y * rowBytes;
        Rgb& e = expected[y * kW + x];
        if (c.pixelSize <= 8) {
          // For example, at 4 bits, x = 2 and y = 1 give index 11.
          const int index = (x * 3 + y * 5) % colours;
          const int perByte = 8 / c.pixelSize;
          // Pixels fill each byte from the high bits down: at 4 bits, perByte is 2 and the shift
          // is 4 for even x and 0 for odd x; at 8 bits, the shift is always 0.
          row[x / perByte] |= static_cast<std::uint8_t>(index << (8 - c.pixelSize * (x % perByte + 1)));
          const pictw::Colour& colour = image.colours[index];
          e = {static_cast<std::uint8_t>(colour.red >> 8), static_cast<std::uint8_t>(colour.green >> 8),
               static_cast<std::uint8_t>(colour.blue >> 8)};
        } else if (c.pixelSize == 16) {
          // A 5-5-5 word stored high byte first. At x = 3, y = 2: r = 5, g = 6, b = 6, v = 0x14C6,
          // bytes 0x14 then 0xC6. The expected channel is the value shifted left by 3, so 31
          // becomes 248.
          const unsigned r = (x + y) % 32, g = (x * 2) % 32, b = (y * 3) % 32;
          const unsigned v = r << 10 | g << 5 | b;
          row[2 * x] = static_cast<std::uint8_t>(v >> 8);
          row[2 * x + 1] = static_cast<std::uint8_t>(v);
          e = {static_cast<std::uint8_t>(r << 3), static_cast<std::uint8_t>(g << 3), static_cast<std::uint8_t>(b << 3)};
        } else {
          // Byte 0 of each 4-byte pixel stays zero. The values fit in a byte: at most 230, 180 and
          // 23*9 = 207.
          e = {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20), static_cast<std::uint8_t>(x * y)};
          row[4 * x + 1] = e.r;
          row[4 * x + 2] = e.g;
          row[4 * x + 3] = e.b;
        }
      }
    }
    // The frame is given bottom as kH and right as kW, so the picture is exactly the image's size.
    const pictw::Bytes picture = pictw::PictureWriter(2, {0, 0, kH, kW}).Image(image).Finish();
    const std::vector<imaging::PicturePart> parts = Parts(picture);
    ASSERT_EQ(parts.size(), 1u);
    for (int scale : {1, 2}) {
      SCOPED_TRACE(scale);
      // 56 x 28 holds the doubled image at offset (4, 3) with a margin. The 0x123456 fill lets
      // untouched pixels be checked exactly.
      Canvas canvas(2 * kW + 8, 2 * kH + 8, 0x00123456);
      const RECT dest{4, 3, 4 + scale * kW, 3 + scale * kH};
      ASSERT_EQ(imaging::DrawPicturePart(canvas.dc(), dest, parts[0], 0), 0);
      for (int y = 0; y < 2 * kH + 8; ++y) {
        for (int x = 0; x < 2 * kW + 8; ++x) {
          const bool inside = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
          // Inside, both sides go through FiveBits, since the screen keeps five bits a channel.
          // Dividing by scale maps each doubled pixel back to its source, so at scale 2, x = 5
          // reads column 0. Outside, the pixel must still be exactly the fill.
          const std::uint32_t want =
              inside ? FiveBits(Xrgb(expected[(y - dest.top) / scale * kW + (x - dest.left) / scale])) : 0x123456;
          ASSERT_EQ(inside ? FiveBits(canvas.Pixel(x, y)) : canvas.Pixel(x, y), want) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(PicturePartDrawing, FillPartsTakeTheBackgroundColourAndLeaveTheClipExcluded) {
  const pictw::Bytes picture = pictw::PictureWriter(2, {0, 0, 80, 100})
                                   .BackgroundColour({0xFF00, 0x8000, 0x1000})
                                   .FillRect(0x31, {10, 20, 30, 60})
                                   .Finish();
  const std::vector<imaging::PicturePart> parts = Parts(picture);
  ASSERT_EQ(parts.size(), 1u);
  Canvas canvas(220, 180, 0);
  // The frame of 100 x 80 drawn into 200 x 160: everything doubles.
  const RECT dest{10, 10, 210, 170};
  ASSERT_EQ(imaging::DrawPicturePart(canvas.dc(), dest, parts[0], 0), 0);
  // The fill covers x 50 to 129 and y 30 to 69: each edge doubled plus the destination's offset of
  // 10. Its colour is the high bytes of the background components, 0xFF8010.
  EXPECT_EQ(canvas.Pixel(10 + 40, 10 + 20), 0xFF8010u);
  EXPECT_EQ(canvas.Pixel(10 + 119, 10 + 59), 0xFF8010u);
  EXPECT_EQ(canvas.Pixel(10 + 120, 10 + 60), 0u);
  EXPECT_EQ(canvas.Pixel(10 + 39, 10 + 20), 0u);
  // What the fill covered is out of the clip region now.
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  const RECT all{0, 0, 220, 180};
  FillRect(canvas.dc(), &all, white);
  DeleteObject(white);
  // After white fills the whole canvas, the filled area keeps its colour while (5, 5) turns white,
  // because drawing the part removed that area from the DC's clip region.
  EXPECT_EQ(canvas.Pixel(10 + 40, 10 + 20), 0xFF8010u);
  EXPECT_EQ(canvas.Pixel(5, 5), 0xFFFFFFu);
}

TEST_F(PicturePartDrawing, AnExtendedHeaderAtTwiceTheResolutionHalvesTheParts) {
  pictw::BitImage image;
  image.opcode = 0x9A;
  image.pixelSize = 32;
  image.packType = 4;
  image.width = 20;
  image.height = 10;
  // Every byte is 0xFF, so each pixel is white; after FiveBits, 0xF8F8F8.
  image.rows.assign(20 * 10 * 4, 0xFF);
  // A 144 dpi picture: the frame is given at 72 dpi (10 x 5), the image at
  // its stored 20 x 10.
  const pictw::Bytes picture = pictw::PictureWriter(2, {0, 0, 5, 10}, 0x900000, 0x900000).Image(image).Finish();
  std::vector<imaging::PicturePart> parts = Parts(picture);
  ASSERT_EQ(parts.size(), 1u);
  Canvas canvas(30, 20, 0);
  // The destination equals the 10 x 5 frame. The stored 20 x 10 image lands inside it, so (9, 4)
  // is white and (10, 4) and (9, 5) stay black.
  ASSERT_EQ(imaging::DrawPicturePart(canvas.dc(), RECT{0, 0, 10, 5}, parts[0], 0), 0);
  EXPECT_EQ(FiveBits(canvas.Pixel(9, 4)), 0xF8F8F8u);
  EXPECT_EQ(canvas.Pixel(10, 4), 0u);
  EXPECT_EQ(canvas.Pixel(9, 5), 0u);
}

TEST_F(PicturePartDrawing, MappingNeverDividesByAnEmptyFrame) {
  // A zero-width frame (left and right both 5) yields an empty rectangle instead of a division by
  // zero.
  const RECT none = imaging::MapPictureRect({0, 0, 10, 10}, {5, 5, 5, 9}, RECT{0, 0, 100, 100});
  EXPECT_EQ(none.right - none.left, 0);
  // The frame 100 x 80 maps onto 200 x 160 at offset 10, so both axes double: left 10 + 2*10 = 30,
  // top 10 + 2*20 = 50, right 70, bottom 130.
  const RECT mapped = imaging::MapPictureRect({10, 20, 30, 60}, {0, 0, 100, 80}, RECT{10, 10, 210, 170});
  EXPECT_EQ(mapped.left, 30);
  EXPECT_EQ(mapped.top, 50);
  EXPECT_EQ(mapped.right, 70);
  EXPECT_EQ(mapped.bottom, 130);
}

}  // namespace
}  // namespace cincore::test_support

#include "jpeg_test_support.h"
#include "platform/testing/display.h"

namespace cincore::test_support {
namespace {

// A JPEG picture file read by the interpreter and drawn through
// JPEGDCMP.CVC on a 32-bit display, against libjpeg-turbo's own decode.
class JpegPictureDrawing : public PicturePartDrawing {
 protected:
  std::vector<std::string> Components() const override {
    return {CINFILE_COMPONENT, RAWDCMP_COMPONENT, JPEGDCMP_COMPONENT};
  }
  // The 32-bit mode is set before the base SetUp runs, and TearDown restores 640x480 at 16 bits
  // only after the base TearDown.
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 32));
    PicturePartDrawing::SetUp();
  }
  void TearDown() override {
    PicturePartDrawing::TearDown();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }
};

TEST_F(JpegPictureDrawing, DrawsAsLibjpegDecodesIt) {
  constexpr int kW = 64;
  constexpr int kH = 40;
  const std::vector<std::uint8_t> jpeg =
      jpeg_component::test_support::EncodeJpeg(jpeg_component::test_support::TestScene(kW, kH), kW, kH, 85);
  const std::vector<std::uint8_t> reference = jpeg_component::test_support::ReferenceDecode(jpeg);

  imaging::ClearPictureError();
  imaging::MemoryPictureSource source(jpeg);
  imaging::PictureReader reader(source, 0, source.Size());
  imaging::PicturePart part;
  // Unlike Parts, this uses file-version detection, with the header read into the part that
  // ReadJpegPicture then fills.
  ASSERT_EQ(imaging::DetectFileVersion(reader, part.header), 0);
  ASSERT_EQ(imaging::ReadJpegPicture(reader, part), 0);

  Canvas canvas(kW, kH, 0);
  ASSERT_EQ(imaging::DrawPicturePart(canvas.dc(), RECT{0, 0, kW, kH}, part, 0), 0);
  std::vector<std::uint8_t> drawn;
  // The drawn canvas is flattened to R, G, B bytes per pixel, row by row, for the PSNR comparison
  // with the reference decode; it must exceed 40.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t p = canvas.Pixel(x, y);
      drawn.insert(drawn.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                 static_cast<std::uint8_t>(p)});
    }
  EXPECT_GT(jpeg_component::test_support::Psnr(reference, drawn), 40.0);
}

}  // namespace
}  // namespace cincore::test_support
