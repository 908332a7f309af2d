// Pictures as packed DIBs and palettes: each part family at its size and
// stretched, parts of several depths combined into one DIB of the frame,
// and the palettes pictures give; checked against images and tables made
// by plain loops from the pictures' own pixels and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "cincore/picture_calls.h"
#include "datahandler/data_handler_test_support.h"
#include "imaging/picture_colours.h"
#include "imaging/picture_dib.h"
#include "imaging/picture_parts.h"
#include "picture_writer.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace cincore::test_support {
namespace {

namespace imaging = movielib::imaging;

// A packed DIB read back (and freed).
struct Dib {
  // The header as stored, copied out before the block is freed.
  BITMAPINFOHEADER header{};
  // The colour table: biClrUsed entries, or 2^bits when biClrUsed is 0, and none above 8 bits.
  std::vector<RGBQUAD> colours;
  // The pixel rows, bottom row first, as DIBs store them.
  std::vector<std::uint8_t> rows;
  // Bytes per row, padded to a multiple of four.
  std::size_t rowBytes = 0;

  // The pixel at (x, y), y counted from the top: an index, or 0xRRGGBB.
  std::uint32_t Pixel(int x, int y) const {
    // Row y counted from the top is row biHeight - 1 - y in storage.
    const std::uint8_t* row = rows.data() + std::size_t(header.biHeight - 1 - y) * rowBytes;
    switch (header.biBitCount) {
      case 1:
        // 1-bit pixels are packed most significant bit first, so x = 10 is bit 7 - 2 = 5 of byte
        // 1.
        return (row[x / 8] >> (7 - x % 8)) & 1;
      case 4:
        // 4-bit pixels take the high nibble for even x and the low nibble for odd x, so x = 3 is
        // the low nibble of byte 1.
        return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
      case 8:
        return row[x];
      default:
        // Any other depth is read as 24-bit blue, green, red and returned as 0xRRGGBB.
        return std::uint32_t{row[3 * x + 2]} << 16 | std::uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
    }
  }
};

// Takes the block over: it is unlocked and freed before returning, and a null block gives nothing.
std::optional<Dib> ReadDib(HGLOBAL block) {
  if (block == nullptr) return std::nullopt;
  Dib dib;
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
  const std::size_t size = GlobalSize(block);
  // The header is taken as the 40-byte BITMAPINFOHEADER, with the colour table straight after it.
  std::memcpy(&dib.header, bytes, sizeof dib.header);
  const int bits = dib.header.biBitCount;
  // Up to 8 bits a DIB carries a table, and a biClrUsed of 0 means the full 2^bits entries.
  const std::size_t colours = bits <= 8 ? (dib.header.biClrUsed != 0 ? dib.header.biClrUsed : 1u << bits) : 0;
  // Rows pad to 32 bits, so 13 pixels at 4 bits take (52 + 31) / 32 * 4 = 8 bytes.
  dib.rowBytes = (std::size_t(dib.header.biWidth) * bits + 31) / 32 * 4;
  const std::size_t rowsAt = 40 + 4 * colours;
  // The block must hold the header, the table and every row.
  EXPECT_GE(size, rowsAt + dib.rowBytes * std::size_t(dib.header.biHeight));
  dib.colours.resize(colours);
  if (colours != 0) std::memcpy(dib.colours.data(), bytes + 40, 4 * colours);
  dib.rows.assign(bytes + rowsAt, bytes + rowsAt + dib.rowBytes * std::size_t(dib.header.biHeight));
  GlobalUnlock(block);
  GlobalFree(block);
  return dib;
}

// Both overloads give 0xRRGGBB, so DIB entries and writer colours compare directly.
std::uint32_t RgbOf(const RGBQUAD& q) { return std::uint32_t{q.rgbRed} << 16 | std::uint32_t{q.rgbGreen} << 8 | q.rgbBlue; }
std::uint32_t RgbOf(const pictw::Colour& c) {
  // Writer colours are 16 bits a channel, and only the high byte is kept, so 0xFFFF gives 0xFF.
  return std::uint32_t(c.red >> 8) << 16 | std::uint32_t(c.green >> 8) << 8 | std::uint32_t(c.blue >> 8);
}

// An indexed image whose pixel (x, y) has index (3x + 5y) mod 2^depth, with
// a colour table of distinct colours.
pictw::BitImage IndexedImage(std::uint16_t depth, int width, int height) {
  pictw::BitImage image;
  image.pixelSize = depth;
  image.width = static_cast<std::uint16_t>(width);
  image.height = static_cast<std::uint16_t>(height);
  const int colours = 1 << depth;
  for (int i = 0; i < colours; ++i) {
    // Entry i has red i * 37 mod 256, green i * 91 mod 256 and blue 255 - i, each widened to 16
    // bits by multiplying by 0x101.
    image.colours.push_back({static_cast<std::uint16_t>((i * 37 % 256) * 0x101),
                             static_cast<std::uint16_t>((i * 91 % 256) * 0x101),
                             static_cast<std::uint16_t>((255 - i) * 0x101)});
  }
  // Writer rows pad to 16 bits, so 13 pixels take 2 bytes at 1 bit and 8 bytes at 4 bits.
  const std::size_t rowBytes = (std::size_t(width) * depth + 15) / 16 * 2;
  image.rows.assign(rowBytes * height, 0);
  const int perByte = 8 / depth;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int index = (3 * x + 5 * y) % colours;
      // Pixels fill each byte from the top bits down: at depth 2, x = 1 shifts its index left by 8
      // - 2 * 2 = 4.
      image.rows[y * rowBytes + x / perByte] |= static_cast<std::uint8_t>(index << (8 - depth * (x % perByte + 1)));
    }
  }
  return image;
}
// The index IndexedImage gives pixel (x, y), used to check DIB pixels.
int IndexAt(std::uint16_t depth, int x, int y) { return (3 * x + 5 * y) % (1 << depth); }

// A 32-bit image (in planes) whose pixel (x, y) is red 8x, green 16y, blue 40.
pictw::BitImage DirectImage(int width, int height) {
  pictw::BitImage image;
  image.opcode = 0x9A;
  image.pixelSize = 32;
  image.packType = 4;
  image.width = static_cast<std::uint16_t>(width);
  image.height = static_cast<std::uint16_t>(height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.rows.insert(image.rows.end(), {0, static_cast<std::uint8_t>(8 * x), static_cast<std::uint8_t>(16 * y), 40});
  return image;
}
// The 0xRRGGBB a DIB should show for DirectImage's pixel (x, y).
std::uint32_t DirectAt(int x, int y) { return std::uint32_t(8 * x) << 16 | std::uint32_t(16 * y) << 8 | 40; }

// Fixture whose world loads the two components named below and reads written pictures back as
// parts.
class PictureDibs : public DataHandlerWorld {
 protected:
  std::vector<std::string> Components() const override { return {CINFILE_COMPONENT, RAWDCMP_COMPONENT}; }

  // Parses picture bytes as a memory picture: the version is detected from the header and must
  // succeed, and that header then drives the split into parts.
  std::vector<imaging::PicturePart> Parts(const pictw::Bytes& picture) {
    imaging::ClearPictureError();
    imaging::MemoryPictureSource source(picture);
    imaging::PictureReader reader(source, 0, source.Size());
    imaging::PictureHeader header;
    EXPECT_EQ(imaging::DetectMemoryVersion(reader, header), 0);
    return imaging::PictureParts(reader, header);
  }

  // The picture in a block of the caller's table: a memory picture.
  BlockHandle MemoryPicture(const pictw::Bytes& picture) {
    CinNewBlockArgs size{static_cast<std::uint32_t>(picture.size())};
    const auto block = static_cast<BlockHandle>(Call(kCoreNewBlockHandle, &size));
    CinBlockArgs lock{block};
    // The block is locked only while the bytes are copied in and is unlocked afterwards.
    Call(kCoreLockBlockHandle, &lock);
    CinBlockPointerArgs pointer{block, nullptr};
    Call(kCoreGetBlockHandlePointer, &pointer);
    std::memcpy(pointer.pointer, picture.data(), picture.size());
    Call(kCoreUnlockBlockHandle, &lock);
    return block;
  }

  std::vector<PALETTEENTRY> PaletteOf(BlockHandle picture, std::int32_t* result) {
    CinPicturePaletteArgs args{picture, nullptr};
    *result = Call(kCoreGetPicturePalette, &args);
    if (args.palette == nullptr) return {};
    auto* palette = static_cast<HPALETTE>(args.palette);
    // Asking for zero entries with no buffer returns the palette's entry count, which sizes the
    // vector.
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    // The palette is deleted once its entries are copied out.
    DeleteObject(palette);
    return entries;
  }
};

TEST_F(PictureDibs, IndexedPartsKeepTheirIndexesAtTheirSizeAndDoubled) {
  struct Case {
    std::uint16_t depth;
    WORD dibBits;
    DWORD colours;
  };
  // Each source depth with the DIB depth and table size it should become; a 2-bit image becomes a
  // 4-bit DIB that keeps 4 colours.
  const Case cases[] = {{1, 1, 2}, {2, 4, 4}, {4, 4, 16}, {8, 8, 256}};
  constexpr int kW = 13;
  constexpr int kH = 5;
  for (const Case& c : cases) {
    // Scale 2 doubles the destination rectangle, so each source pixel should fill a 2 by 2 block.
    for (const int scale : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "depth " << c.depth << " scale " << scale);
      pictw::BitImage image = IndexedImage(c.depth, kW, kH);
      image.bitmap = c.depth == 1;
      // Writer rectangles run top, left, bottom, right, so this one is kH * scale high and kW *
      // scale wide.
      image.dest = {0, 0, static_cast<std::int16_t>(kH * scale), static_cast<std::int16_t>(kW * scale)};
      const auto parts =
          Parts(pictw::PictureWriter(2, {0, 0, static_cast<std::int16_t>(kH * scale), static_cast<std::int16_t>(kW * scale)})
                    .Image(image)
                    .Finish());
      ASSERT_EQ(parts.size(), 1u);
      // MakePartDIB converts the single part on its own.
      const std::optional<Dib> dib = ReadDib(imaging::MakePartDIB(parts[0]));
      ASSERT_TRUE(dib);
      EXPECT_EQ(dib->header.biBitCount, c.dibBits);
      EXPECT_EQ(dib->header.biClrUsed, c.colours);
      EXPECT_EQ(dib->header.biWidth, kW * scale);
      EXPECT_EQ(dib->header.biHeight, kH * scale);
      ASSERT_EQ(dib->colours.size(), c.colours);
      for (std::size_t i = 0; i < c.colours; ++i) {
        // A 1-bit image is white and black whatever its table says.
        const std::uint32_t expected = c.depth == 1 ? (i == 0 ? 0xFFFFFFu : 0u) : RgbOf(image.colours[i]);
        EXPECT_EQ(RgbOf(dib->colours[i]), expected) << i;
      }
      for (int y = 0; y < kH * scale; ++y)
        for (int x = 0; x < kW * scale; ++x)
          ASSERT_EQ(dib->Pixel(x, y), static_cast<std::uint32_t>(IndexAt(c.depth, x / scale, y / scale)))
              << x << "," << y;
    }
  }
}

TEST_F(PictureDibs, DirectAndFillPartsBecomeTwentyFourBits) {
  constexpr int kW = 7;
  constexpr int kH = 3;
  // A 32-bit direct image becomes a 24-bit DIB with no colour table.
  const auto direct = Parts(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(DirectImage(kW, kH)).Finish());
  ASSERT_EQ(direct.size(), 1u);
  const std::optional<Dib> dib = ReadDib(imaging::MakePartDIB(direct[0]));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->header.biBitCount, 24);
  EXPECT_EQ(dib->header.biClrUsed, 0u);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(dib->Pixel(x, y), DirectAt(x, y)) << x << "," << y;

  // 16-bit pixels widen each 5-bit channel c to (c << 3) | (c >> 2).
  pictw::BitImage words;
  words.opcode = 0x9A;
  words.pixelSize = 16;
  words.packType = 3;
  words.width = kW;
  words.height = kH;
  for (int y = 0; y < kH; ++y) {
    // Each row holds kW + 1 pixels, one more than the width, so a row is 2 * 8 = 16 bytes, as
    // rowBytes says.
    for (int x = 0; x < kW + 1; ++x) {
      // Red x * 4 goes in bits 10 to 14, green y * 9 in bits 5 to 9 and blue 31 in bits 0 to 4,
      // stored high byte first.
      const std::uint16_t pixel = static_cast<std::uint16_t>((x * 4) << 10 | (y * 9) << 5 | 31);
      words.rows.insert(words.rows.end(), {static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)});
    }
  }
  words.rowBytes = 2 * (kW + 1);
  const auto sixteen = Parts(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(words).Finish());
  ASSERT_EQ(sixteen.size(), 1u);
  const std::optional<Dib> wide = ReadDib(imaging::MakePartDIB(sixteen[0]));
  ASSERT_TRUE(wide);
  // For example, 31 widens to 248 | 7 = 255 and 8 widens to 64 | 2 = 66.
  const auto widen = [](unsigned c) { return (c << 3) | (c >> 2); };
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(wide->Pixel(x, y), widen(x * 4) << 16 | widen(y * 9) << 8 | widen(31)) << x << "," << y;

  // A rectangle filled in the background colour over the whole frame also becomes a 24-bit DIB.
  const auto fill = Parts(pictw::PictureWriter(2, {0, 0, kH, kW})
                              .BackgroundColour({0x1200, 0x3480, 0xFFFF})
                              .FillRect(0x34, {0, 0, kH, kW})
                              .Finish());
  ASSERT_EQ(fill.size(), 1u);
  const std::optional<Dib> filled = ReadDib(imaging::MakePartDIB(fill[0]));
  ASSERT_TRUE(filled);
  EXPECT_EQ(filled->header.biBitCount, 24);
  // Green's low byte of 0x80 rounds its high byte up.
  EXPECT_EQ(filled->Pixel(0, 0), 0x1235FFu);
  // The far corner has the same colour, so the fill covers the whole frame. Red 0x1200 gives 0x12
  // and blue 0xFFFF gives 0xFF.
  EXPECT_EQ(filled->Pixel(kW - 1, kH - 1), 0x1235FFu);
}

TEST_F(PictureDibs, PartsOfSeveralDepthsCombineAtTheDeepest) {
  constexpr int kW = 16;
  constexpr int kH = 4;
  // A 1-bit bitmap on the left, an 8-bit image on the right: one 8-bit DIB
  // whose 1-bit pixels are 0 or 255, with the 8-bit part's colours.
  pictw::BitImage bitmap = IndexedImage(1, kW / 2, kH);
  // The 1-bit part is marked as a bitmap.
  bitmap.bitmap = true;
  pictw::BitImage indexed = IndexedImage(8, kW / 2, kH);
  // The 8-bit part is placed over the right half, columns kW / 2 to kW.
  indexed.bounds = indexed.dest = {0, kW / 2, kH, kW};
  const auto mixed = Parts(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(bitmap).Image(indexed).Finish());
  ASSERT_EQ(mixed.size(), 2u);
  const std::optional<Dib> dib = ReadDib(imaging::MakePictureDIB(mixed));
  ASSERT_TRUE(dib);
  // The deepest part, at 8 bits, sets the DIB depth, and its table becomes the DIB's table.
  EXPECT_EQ(dib->header.biBitCount, 8);
  EXPECT_EQ(dib->header.biWidth, kW);
  EXPECT_EQ(dib->header.biHeight, kH);
  ASSERT_EQ(dib->colours.size(), 256u);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(RgbOf(dib->colours[i]), RgbOf(indexed.colours[i])) << i;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      // Set 1-bit pixels come out as index 255 and clear ones as index 0.
      ASSERT_EQ(dib->Pixel(x, y), IndexAt(1, x, y) != 0 ? 255u : 0u) << x << "," << y;
      ASSERT_EQ(dib->Pixel(kW / 2 + x, y), static_cast<std::uint32_t>(IndexAt(8, x, y))) << x << "," << y;
    }
  }

  // A 24-bit DIB is white where no part lands.
  const auto partial = Parts(pictw::PictureWriter(2, {0, 0, kH, kW})
                                 .Image(DirectImage(kW / 2, kH))
                                 .BackgroundColour({0, 0xFFFF, 0})
                                 .FillRect(0x31, {0, kW / 2, kH / 2, kW})
                                 .Finish());
  // Two parts: the direct image over the left half and the green fill over the top right quarter,
  // which leaves the bottom right quarter with no part.
  ASSERT_EQ(partial.size(), 2u);
  const std::optional<Dib> white = ReadDib(imaging::MakePictureDIB(partial));
  ASSERT_TRUE(white);
  EXPECT_EQ(white->header.biBitCount, 24);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t expected = x < kW / 2 ? DirectAt(x, y) : y < kH / 2 ? 0x00FF00u : 0xFFFFFFu;
      ASSERT_EQ(white->Pixel(x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(PictureDibs, GreyPartsDoNotOutrankColourParts) {
  constexpr int kW = 8;
  constexpr int kH = 2;
  // An 8-bit grey image (no table entries: depth 40) beside a 32-bit one:
  // the picture is 24 bits, the grey pixels in the default grey ramp.
  pictw::BitImage grey = IndexedImage(8, kW / 2, kH);
  grey.tableSeed = 0;
  grey.tableEntries = 256;
  pictw::BitImage colour = DirectImage(kW / 2, kH);
  colour.bounds = colour.dest = {0, kW / 2, kH, kW};
  const auto parts = Parts(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(grey).Image(colour).Finish());
  ASSERT_EQ(parts.size(), 2u);
  const std::optional<Dib> dib = ReadDib(imaging::MakePictureDIB(parts));
  ASSERT_TRUE(dib);
  // The 32-bit part outranks the grey 8-bit one, so the DIB is 24 bits.
  EXPECT_EQ(dib->header.biBitCount, 24);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      // The default grey ramp runs down from white, so index i shows level 255 - i and index 13
      // shows 242.
      const std::uint32_t level = 255u - static_cast<std::uint32_t>(IndexAt(8, x, y));
      ASSERT_EQ(dib->Pixel(x, y), level << 16 | level << 8 | level) << x << "," << y;
      ASSERT_EQ(dib->Pixel(kW / 2 + x, y), DirectAt(x, y)) << x << "," << y;
    }
  }

  // A 4-bit part in an 8-bit picture takes the 8-bit colours nearest its own.
  pictw::BitImage eight = IndexedImage(8, kW / 2, kH);
  pictw::BitImage four = IndexedImage(4, kW / 2, kH);
  // The 4-bit part's 16 colours copy 8-bit entries (i * 7 + 3) mod 256, so each one's nearest
  // 8-bit colour is that very entry; index 2 maps to 17.
  for (int i = 0; i < 16; ++i) four.colours[i] = eight.colours[(i * 7 + 3) % 256];
  four.bounds = four.dest = {0, kW / 2, kH, kW};
  const auto both = Parts(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(eight).Image(four).Finish());
  ASSERT_EQ(both.size(), 2u);
  const std::optional<Dib> combined = ReadDib(imaging::MakePictureDIB(both));
  ASSERT_TRUE(combined);
  // The 8-bit part sets the depth, and the 4-bit part's pixels are remapped into its table.
  EXPECT_EQ(combined->header.biBitCount, 8);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW / 2; ++x)
      ASSERT_EQ(combined->Pixel(kW / 2 + x, y), static_cast<std::uint32_t>((IndexAt(4, x, y) * 7 + 3) % 256));
}

TEST_F(PictureDibs, SelectorsConvertObjectsAndMemoryPictures) {
  constexpr int kW = 6;
  constexpr int kH = 3;
  // One 32-bit image, written into a caller's block instead of a picture object.
  const pictw::Bytes picture = pictw::PictureWriter(2, {0, 0, kH, kW}).Image(DirectImage(kW, kH)).Finish();
  const BlockHandle memory = MemoryPicture(picture);
  CinPictureDIBArgs args{memory, nullptr};
  // The DIB selector accepts the block handle as a picture.
  ASSERT_EQ(Call(kCoreMakePackedDIBFromPicture, &args), 0);
  const std::optional<Dib> dib = ReadDib(static_cast<HGLOBAL>(args.dib));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->Pixel(kW - 1, kH - 1), DirectAt(kW - 1, kH - 1));
  // The caller's block is still the picture.
  CinBlockArgs sizeOf{memory};
  // Converting leaves the block at the written picture's size.
  EXPECT_EQ(static_cast<std::uint32_t>(Call(kCoreGetBlockHandleSize, &sizeOf)), picture.size());

  // A 24-bit picture gets the library's standard palette: white first,
  // black at 243.
  std::int32_t result = 0;
  // PaletteOf passes the memory picture to the palette selector.
  const std::vector<PALETTEENTRY> standard = PaletteOf(memory, &result);
  EXPECT_EQ(result, 0);
  ASSERT_EQ(standard.size(), 256u);
  // Every channel of entry 0 is 0xFF, and every channel of entry 243 is 0.
  EXPECT_EQ(standard[0].peRed & standard[0].peGreen & standard[0].peBlue, 0xFF);
  EXPECT_EQ(standard[243].peRed | standard[243].peGreen | standard[243].peBlue, 0);

  // An 8-bit picture's palette is its own table; a grey one's the grey ramp.
  const pictw::BitImage indexed = IndexedImage(8, kW, kH);
  const std::vector<PALETTEENTRY> own =
      PaletteOf(MemoryPicture(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(indexed).Finish()), &result);
  ASSERT_EQ(own.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(std::uint32_t{own[i].peRed} << 16 | std::uint32_t{own[i].peGreen} << 8 | own[i].peBlue,
              RgbOf(indexed.colours[i]));
    // Entries from a picture's own table carry PC_NOCOLLAPSE.
    ASSERT_EQ(own[i].peFlags, PC_NOCOLLAPSE);
  }
  pictw::BitImage grey = IndexedImage(8, kW, kH);
  grey.tableSeed = 0;
  grey.tableEntries = 256;
  const std::vector<PALETTEENTRY> ramp =
      PaletteOf(MemoryPicture(pictw::PictureWriter(2, {0, 0, kH, kW}).Image(grey).Finish()), &result);
  ASSERT_EQ(ramp.size(), 256u);
  // The grey ramp falls from white, so entry 1 is 254 and entry 255 is black.
  EXPECT_EQ(ramp[1].peRed, 254);
  EXPECT_EQ(ramp[255].peBlue, 0);

  // A handle that is neither an object nor a usable block: the DIB selector returns the no-lock
  // error and leaves dib null, and the palette selector returns its no-palette error.
  CinPictureDIBArgs stale{0xFFFF1234u, nullptr};
  EXPECT_EQ(Call(kCoreMakePackedDIBFromPicture, &stale), kCorePictureNoLock);
  EXPECT_EQ(stale.dib, nullptr);
  CinPicturePaletteArgs noPalette{0xFFFF1234u, nullptr};
  EXPECT_EQ(Call(kCoreGetPicturePalette, &noPalette), kCorePictureNoPalette);
}

TEST_F(PictureDibs, LogicalPalettesPlaceEntriesByValueOrPosition) {
  // Three entries whose values are 9, 4 and 7.
  std::vector<std::uint8_t> table = {0, 0, 0, 0, 0, 1, 0x00, 0x00, 0, 2};
  for (const auto& [value, level] : {std::pair{9, 0x10}, {4, 0x20}, {7, 0x30}}) {
    // Each entry is a big-endian 16-bit value, then red as the level followed by 0xFF, then green
    // and blue as 0; the palette takes red's high byte.
    table.insert(table.end(), {0, static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(level), 0xFF, 0, 0, 0, 0});
  }
  const auto byValue = imaging::LogicalPalette(table);
  ASSERT_TRUE(byValue);
  const auto* palette = reinterpret_cast<const LOGPALETTE*>(byValue->data());
  const PALETTEENTRY* entries = palette->palPalEntry;
  EXPECT_EQ(palette->palVersion, 0x300);
  // Placed by value, the palette reaches up to the highest value, 9, so it has 10 entries.
  EXPECT_EQ(palette->palNumEntries, 10);
  EXPECT_EQ(entries[9].peRed, 0x10);
  EXPECT_EQ(entries[4].peRed, 0x20);
  EXPECT_EQ(entries[7].peRed, 0x30);
  EXPECT_EQ(entries[7].peFlags, PC_NOCOLLAPSE);

  table[6] = 0x80;  // bit 15 of the flags: by position
  const auto byPosition = imaging::LogicalPalette(table);
  ASSERT_TRUE(byPosition);
  const auto* placed = reinterpret_cast<const LOGPALETTE*>(byPosition->data());
  const PALETTEENTRY* placedEntries = placed->palPalEntry;
  // Placed by position, the entries keep their table order, and the palette has exactly 3.
  EXPECT_EQ(placed->palNumEntries, 3);
  EXPECT_EQ(placedEntries[0].peRed, 0x10);
  EXPECT_EQ(placedEntries[2].peRed, 0x30);

  table[6] = 0;
  // Bytes 10 and 11 both become 0x01, which gives the first entry the value 257.
  table[10 + 1] = 1;  // a value of 256 or more makes no palette
  table[10] = 1;
  EXPECT_FALSE(imaging::LogicalPalette(table));
}

}  // namespace
}  // namespace cincore::test_support
