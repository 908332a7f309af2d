#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

using Pixels = std::vector<std::uint32_t>;

TEST(CreateDIBSection, FormatsAndOrientation) {
  const struct {
    const char* name;
    int bits;
    bool masks565;
    bool topDown;
    COLORREF colour;
    std::uint32_t raw;  // the colour's pixel value
  } cases[] = {
      {"16 5-5-5", 16, false, false, RGB(255, 0, 0), 0x7C00},
      {"16 5-6-5", 16, true, false, RGB(0, 255, 0), 0x07E0},
      {"24", 24, false, false, RGB(1, 2, 3), 0x010203},
      {"32 top-down", 32, false, true, RGB(1, 2, 3), 0x010203},
      {"8", 8, false, false, TableColour(0x42), 0x42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc dib(3, 2, c.bits, c.masks565, c.topDown);
    ASSERT_NE(dib.bitmap(), nullptr);
    ASSERT_NE(dib.bits(), nullptr);
    EXPECT_EQ(SetPixel(dib.dc(), 2, 0, c.colour), c.colour);
    EXPECT_EQ(dib.Raw(2, 0), c.raw);
    // Row 0 is first in memory only for top-down DIBs.
    EXPECT_EQ(dib.PixelAddress(0, 0) == static_cast<BYTE*>(dib.bits()), c.topDown);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(dib.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, dib.bits());
    EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bits);
  }
}

TEST(CreateDIBSection, LowDepthsUseTheirColourTables) {
  for (int bits : {1, 4}) {
    SCOPED_TRACE(bits);
    DibDc dib(9, 1, bits);
    ASSERT_NE(dib.bits(), nullptr);
    SetPixel(dib.dc(), 8, 0, TableColour(1));
    SetPixel(dib.dc(), 7, 0, TableColour(0));
    EXPECT_EQ(GetPixel(dib.dc(), 8, 0), TableColour(1));
    EXPECT_EQ(GetPixel(dib.dc(), 7, 0), TableColour(0));
    const BYTE second = static_cast<const BYTE*>(dib.bits())[bits == 1 ? 1 : 4];
    EXPECT_EQ(second, bits == 1 ? 0x80 : 0x10);
  }
}

TEST(CreateDIBSection, RejectsWhatItCannotDraw) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const struct {
    const char* name;
    DibInfo info;
  } cases[] = {
      {"7 bits", MakeDibInfo(4, 4, 7)},
      {"zero height", MakeDibInfo(4, 0, 8)},
      {"negative width", MakeDibInfo(-4, 4, 8)},
      {"too large", MakeDibInfo(1 << 16, 4, 32)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, c.info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
  DibInfo oddMasks = MakeDibInfo(4, 4, 16, true);
  reinterpret_cast<DWORD*>(oddMasks.colours)[0] = 0xA800;  // not one run of bits
  EXPECT_EQ(CreateDIBSection(dc, oddMasks.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  DibInfo rle = MakeDibInfo(4, 4, 8);
  rle.header.biCompression = BI_RLE8;
  EXPECT_EQ(CreateDIBSection(dc, rle.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
  DeleteDC(dc);
}

TEST(CreateDIBSection, TakesAnyChannelMasksOfOneRunOfBits) {
  const struct {
    const char* name;
    int bits;
    DWORD masks[3];
    std::uint32_t raw;  // RGB(0x10, 0x20, 0x30)
  } cases[] = {
      {"32 blue first", 32, {0x0000FF, 0x00FF00, 0xFF0000}, 0x302010},
      {"32 high bytes", 32, {0xFF000000, 0x00FF0000, 0x0000FF00}, 0x10203000},
      {"16 blue first 5-6-5", 16, {0x001F, 0x07E0, 0xF800}, 0x3102},
      {"16 4-4-4", 16, {0x0F00, 0x00F0, 0x000F}, 0x0123},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibInfo info = MakeDibInfo(2, 1, c.bits);
    info.header.biCompression = BI_BITFIELDS;
    std::memcpy(info.colours, c.masks, sizeof c.masks);
    DibDc dib(info);
    ASSERT_NE(dib.bits(), nullptr);
    SetPixel(dib.dc(), 1, 0, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(dib.Raw(1, 0), c.raw);
  }
}

TEST(CreateDIBSection, PaletteIndexesPastThePaletteWrapAround) {
  std::vector<BYTE> logical(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(logical.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int i = 0; i < 4; ++i) {
    lp->palPalEntry[i] = PALETTEENTRY{GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
  }
  const HPALETTE palette = CreatePalette(lp);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HPALETTE old = SelectPalette(dc, palette, FALSE);
  DibInfo info = MakeDibInfo(3, 1, 8);
  info.header.biClrUsed = 3;
  WORD* indexes = reinterpret_cast<WORD*>(info.colours);
  indexes[0] = 2;
  indexes[1] = 5;   // entry 1
  indexes[2] = 11;  // entry 3
  void* bits = nullptr;
  const HBITMAP dib = CreateDIBSection(dc, info.get(), DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  std::memcpy(bits, "\0\1\2", 3);
  const HGDIOBJ previous = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), colours[2]);
  EXPECT_EQ(GetPixel(dc, 1, 0), colours[1]);
  EXPECT_EQ(GetPixel(dc, 2, 0), colours[3]);
  SelectObject(dc, previous);
  SelectPalette(dc, old, FALSE);
  DeleteObject(dib);
  DeleteObject(palette);
  DeleteDC(dc);
}

TEST(StretchDIBits, BottomUpSourceRectsCountFromTheBottom) {
  // A 1 x 4 bottom-up 8-bit DIB: memory rows (bottom first) 1, 2, 3, 4, so
  // the picture reads 4, 3, 2, 1 from the top.
  const DibInfo info = MakeDibInfo(1, 4, 8);
  const BYTE bits[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  const struct {
    const char* name;
    int ySrc, srcHeight, destY, destHeight;
    int answer;  // an unstretched copy answers its lines, a stretched one the picture's
    Pixels column;
  } cases[] = {
      {"whole", 0, 4, 0, 4, 4, {4, 3, 2, 1}},        {"bottom two rows", 0, 2, 0, 2, 2, {2, 1, 0, 0}},
      {"top two rows", 2, 2, 0, 2, 2, {4, 3, 0, 0}}, {"top two rows stretched", 2, 2, 0, 4, 4, {4, 4, 3, 3}},
      {"mirrored", 0, 4, 3, -4, 4, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc dest(1, 4, 8);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, c.destY, 1, c.destHeight, 0, c.ySrc, 1, c.srcHeight, bits, info.get(),
                            DIB_RGB_COLORS, SRCCOPY),
              c.answer);
    EXPECT_EQ(dest.Column(0), c.column);
  }
}

TEST(StretchDIBits, TopDownSourceRectsCountFromTheTopUnlessStretched) {
  // A 1 x 4 top-down 8-bit DIB: memory rows (top first) 1, 2, 3, 4, so the
  // picture reads 1, 2, 3, 4 from the top and its scan 0 is the row of 4.
  // An unstretched copy takes the source rectangle's rows from the top and
  // answers its lines; a stretched one counts them from the bottom and
  // answers the DIB's height.
  const DibInfo info = MakeDibInfo(1, -4, 8);
  const BYTE bits[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
  const struct {
    const char* name;
    int ySrc, srcHeight, destY, destHeight;
    int answer;
    Pixels column;
  } cases[] = {
      {"whole", 0, 4, 0, 4, 4, {1, 2, 3, 4}},
      {"top two rows", 0, 2, 0, 2, 2, {1, 2, 0, 0}},
      {"bottom two rows", 2, 2, 0, 2, 2, {3, 4, 0, 0}},
      {"one row below the top", 1, 1, 3, 1, 1, {0, 0, 0, 2}},
      {"top two rows stretched", 2, 2, 0, 4, 4, {1, 1, 2, 2}},
      {"mirrored", 0, 4, 3, -4, 4, {4, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc dest(1, 4, 8);
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, c.destY, 1, c.destHeight, 0, c.ySrc, 1, c.srcHeight, bits, info.get(),
                            DIB_RGB_COLORS, SRCCOPY),
              c.answer);
    EXPECT_EQ(dest.Column(0), c.column);
  }
}

// The answers Windows gives for a 2 x 2 32-bit DIB drawn into a 2 x 2 DIB
// section: an unstretched copy takes the source rectangle in the DIB's own
// row order and answers its lines; a stretched one counts the source's rows
// from the bottom whichever way they lie in memory and answers the DIB's
// height; a source mirrored by its own extents is refused, whatever the
// destination's; a mirrored destination whose source runs past the picture
// is drawn where an unmirrored one would be, mirrored there.
TEST(StretchDIBits, WindowsAnswersForATwoByTwoPicture) {
  constexpr std::uint32_t kA = 0xCAFED00D, kB = 0xFEEDFACE, kC = 0xFEDCBA98, kD = 0x76543210;
  struct Area {
    int x, y, width, height;
  };
  const struct {
    const char* name;
    bool topDown;
    Area dest, source;
    int answer;
    Pixels pixels;  // the destination's, top row first
  } cases[] = {
      {"same size", true, {0, 0, 2, 2}, {0, 0, 2, 2}, 2, {kA, kB, kC, kD}},
      {"bottom-up, same size", false, {0, 0, 2, 2}, {0, 0, 2, 2}, 2, {kA, kB, kC, kD}},
      {"one pixel unstretched, from the top", true, {0, 0, 1, 1}, {0, 0, 1, 1}, 1, {kA, 0, 0, 0}},
      {"bottom-up, one pixel unstretched", false, {0, 0, 1, 1}, {0, 0, 1, 1}, 1, {kC, 0, 0, 0}},
      {"second row unstretched", true, {0, 1, 2, 1}, {0, 1, 2, 1}, 1, {0, 0, kC, kD}},
      {"bottom-up, top row unstretched", false, {0, 1, 2, 1}, {0, 1, 2, 1}, 1, {0, 0, kA, kB}},
      {"one pixel stretched, from the bottom", true, {0, 0, 2, 2}, {0, 0, 1, 1}, 2, {kC, kC, kC, kC}},
      {"bottom-up, one pixel stretched", false, {0, 0, 2, 2}, {0, 0, 1, 1}, 2, {kC, kC, kC, kC}},
      {"shrunk to one pixel, AND of all", true, {0, 0, 1, 1}, {0, 0, 2, 2}, 2, {kA & kB & kC & kD, 0, 0, 0}},
      {"mirrored source refused", true, {0, 0, 2, 2}, {1, 1, -2, -2}, 0, {0, 0, 0, 0}},
      {"source mirrored across, refused", true, {0, 0, 1, 1}, {1, 0, -1, 1}, 0, {0, 0, 0, 0}},
      {"mirrored destination", true, {1, 1, -2, -2}, {0, 0, 2, 2}, 2, {kD, kC, kB, kA}},
      {"bottom-up, mirrored destination", false, {1, 1, -2, -2}, {0, 0, 2, 2}, 2, {kD, kC, kB, kA}},
      {"mirrored on both sides refused", true, {1, 1, -2, -2}, {1, 1, -2, -2}, 0, {0, 0, 0, 0}},
      {"source past the picture, mirrored destination", true, {1, 1, -2, -2}, {1, 1, 2, 2}, 2, {0, 0, kB, 0}},
      {"moved", true, {1, 1, 2, 2}, {0, 0, 2, 2}, 2, {0, 0, 0, kA}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibInfo info = MakeDibInfo(2, c.topDown ? -2 : 2, 32);
    // The picture reads A B over C D whichever way its rows lie in memory.
    const std::uint32_t bits[4] = {c.topDown ? kA : kC, c.topDown ? kB : kD, c.topDown ? kC : kA, c.topDown ? kD : kB};
    DibDc dest(2, 2, 32, false, true);
    EXPECT_EQ(StretchDIBits(dest.dc(), c.dest.x, c.dest.y, c.dest.width, c.dest.height, c.source.x, c.source.y,
                            c.source.width, c.source.height, bits, info.get(), DIB_RGB_COLORS, SRCCOPY),
              c.answer);
    EXPECT_EQ((Pixels{dest.Raw(0, 0), dest.Raw(1, 0), dest.Raw(0, 1), dest.Raw(1, 1)}), c.pixels);
  }
}

TEST(StretchDIBits, PaletteColourTablesGoThroughTheDcPalette) {
  // Entry i of the DIB's table names entry 3 - i of the DC's palette.
  DibInfo info = MakeDibInfo(4, 1, 8);
  info.header.biClrUsed = 4;
  WORD* indexes = reinterpret_cast<WORD*>(info.colours);
  for (WORD i = 0; i < 4; ++i) indexes[i] = static_cast<WORD>(3 - i);
  std::vector<BYTE> logical(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(logical.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  const COLORREF colours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  for (int i = 0; i < 4; ++i) {
    lp->palPalEntry[i] = PALETTEENTRY{GetRValue(colours[i]), GetGValue(colours[i]), GetBValue(colours[i]), 0};
  }
  const HPALETTE palette = CreatePalette(lp);
  DibDc dest(4, 1, 24);
  const HPALETTE old = SelectPalette(dest.dc(), palette, FALSE);
  const BYTE bits[4] = {0, 1, 2, 3};
  ASSERT_EQ(StretchDIBits(dest.dc(), 0, 0, 4, 1, 0, 0, 4, 1, bits, info.get(), DIB_PAL_COLORS, SRCCOPY), 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(GetPixel(dest.dc(), x, 0), colours[3 - x]) << x;
  SelectPalette(dest.dc(), old, FALSE);
  DeleteObject(palette);
}

TEST(SetDIBitsToDevice, BandsOfScanLines) {
  // A 2 x 4 bottom-up DIB given in two bands of two scan lines each.
  const DibInfo info = MakeDibInfo(2, 4, 8);
  const BYTE lower[8] = {1, 1, 0, 0, 2, 2, 0, 0};  // scans 0 and 1 (bottom rows)
  const BYTE upper[8] = {3, 3, 0, 0, 4, 4, 0, 0};  // scans 2 and 3
  DibDc dest(2, 4, 8);
  EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 2, 4, 0, 0, 0, 2, lower, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(dest.Column(0), (Pixels{0, 0, 2, 1}));
  EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 2, 4, 0, 0, 2, 2, upper, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(dest.Column(1), (Pixels{4, 3, 2, 1}));
  EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 2, 4, 0, 0, 4, 2, upper, info.get(), DIB_RGB_COLORS), 0);
}

TEST(GetDIBits, ReadsAnyBitmapAsTheWantedFormat) {
  DibDc source(2, 2, 16, true);
  SetPixel(source.dc(), 0, 0, RGB(255, 0, 0));
  SetPixel(source.dc(), 1, 1, RGB(0, 0, 255));

  DibInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(source.dc(), source.bitmap(), 0, 2, nullptr, info.get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biWidth, 2);
  EXPECT_EQ(info.header.biHeight, 2);
  EXPECT_EQ(info.header.biBitCount, 16);
  EXPECT_EQ(info.header.biCompression, BI_BITFIELDS);

  // As 24 bits, bottom-up: memory row 0 is the bottom row.
  info = MakeDibInfo(2, 2, 24);
  BYTE bits[16] = {};
  ASSERT_EQ(GetDIBits(source.dc(), source.bitmap(), 0, 2, bits, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[3], 0xFF);      // bottom row, x = 1: blue
  EXPECT_EQ(bits[8 + 2], 0xFF);  // top row, x = 0: red

  // As 8 bits: the table comes from the DC's palette, pixels are its indexes.
  info = MakeDibInfo(2, -2, 8);
  BYTE indexes[8] = {};
  ASSERT_EQ(GetDIBits(source.dc(), source.bitmap(), 0, 2, indexes, info.get(), DIB_RGB_COLORS), 2);
  const RGBQUAD red = info.colours[indexes[0]];
  EXPECT_EQ(red.rgbRed, 0xFF);
  EXPECT_EQ(red.rgbBlue, 0);

  EXPECT_EQ(GetDIBits(source.dc(), nullptr, 0, 2, bits, info.get(), DIB_RGB_COLORS), 0);
}

TEST(GetDIBits, WritesExactlyTheFormatTheHeaderAsksFor) {
  // An 8 x 2 bitmap read as 1 pixel wide: 4 bytes a row, nothing more.
  DibDc source(8, 2, 32);
  for (int x = 0; x < 8; ++x) {
    source.SetRaw(x, 0, 0x100u + static_cast<std::uint32_t>(x));
    source.SetRaw(x, 1, 0x200u + static_cast<std::uint32_t>(x));
  }
  DibInfo info = MakeDibInfo(1, 2, 32);
  std::uint32_t bits[16];
  std::fill(std::begin(bits), std::end(bits), 0xCDCDCDCDu);
  ASSERT_EQ(GetDIBits(source.dc(), source.bitmap(), 0, 2, bits, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], 0x200u);  // bottom-up: the bottom row first
  EXPECT_EQ(bits[1], 0x100u);
  for (int i = 2; i < 16; ++i) EXPECT_EQ(bits[i], 0xCDCDCDCDu) << i;
  EXPECT_EQ(info.header.biWidth, 1);
  EXPECT_EQ(info.header.biSizeImage, 8u);

  // Wider than the bitmap: the columns past it read as zero.
  info = MakeDibInfo(10, -1, 32);
  std::fill(std::begin(bits), std::end(bits), 0xCDCDCDCDu);
  ASSERT_EQ(GetDIBits(source.dc(), source.bitmap(), 0, 1, bits, info.get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(bits[7], 0x107u);
  EXPECT_EQ(bits[8], 0u);
  EXPECT_EQ(bits[9], 0u);
  EXPECT_EQ(bits[10], 0xCDCDCDCDu);
}

TEST(GetDIBits, ScanLinesCountFromTheBottomOfTheRequestedHeight) {
  // An 8-row bitmap whose row y holds y + 1, read one pixel wide.
  DibDc source(1, 8, 32);
  for (int y = 0; y < 8; ++y) source.SetRaw(0, y, static_cast<std::uint32_t>(y + 1));
  constexpr std::uint32_t kUntouched = 0xCDCDCDCDu;
  const struct {
    const char* name;
    int height;  // requested; negative is top-down
    UINT start, lines;
    int answer;
    Pixels rows;  // in memory order; the rest stays untouched
  } cases[] = {
      {"taller, part past the bitmap zeroed", 16, 1, 12, 5, {0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4}},
      {"taller, all past the bitmap", 16, 2, 3, 0, {0, 0, 0}},
      {"a start past the bitmap copies nothing", 16, 9, 12, 1, {}},
      {"top-down, scan 0 is the bottom row", -8, 0, 1, 1, {8}},
      {"top-down, the top rows of three", -8, 5, 3, 3, {1, 2, 3}},
      {"bottom-up, the bottom rows", 8, 0, 2, 2, {8, 7}},
      {"top-down and taller: the bitmap at the top, zero below",
       -16,
       0,
       16,
       8,
       {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"top-down and taller: scans past the bitmap read as zero", -16, 5, 2, 0, {0, 0}},
      {"top-down and taller: a start past the bitmap's scans", -16, 10, 6, 6, {1, 2, 3, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibInfo info = MakeDibInfo(1, c.height, 32);
    Pixels bits(16, kUntouched);
    EXPECT_EQ(GetDIBits(source.dc(), source.bitmap(), c.start, c.lines, bits.data(), info.get(), DIB_RGB_COLORS),
              c.answer);
    Pixels expected = c.rows;
    expected.resize(16, kUntouched);
    EXPECT_EQ(bits, expected);
  }
}

// A header query (bit count 0) of a bitmap whose pixels go through masks
// answers BI_BITFIELDS but not the masks; asking again with that header
// (bits or none) answers the bitmap's own masks and reads the pixels in
// them. Plain 32-bit sections answer BI_RGB.
TEST(GetDIBits, MasksComeWithTheReadNotWithTheHeaderQuery) {
  const struct {
    const char* name;
    int bits;
    DWORD compression;
    DWORD masks[3];
    std::uint32_t raw;  // RGB(0x10, 0x20, 0x30) in the section's format
  } cases[] = {
      {"32 blue first", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, 0x302010},
      {"16 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0x1106},
      {"32 plain", 32, BI_RGB, {0, 0, 0}, 0x102030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibInfo made = MakeDibInfo(1, 1, c.bits);
    made.header.biCompression = c.compression;
    std::memcpy(made.colours, c.masks, sizeof c.masks);
    DibDc section(made);
    ASSERT_NE(section.bits(), nullptr);
    SetPixel(section.dc(), 0, 0, RGB(0x10, 0x20, 0x30));

    DibInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_EQ(GetDIBits(section.dc(), section.bitmap(), 0, 0, nullptr, info.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(info.header.biBitCount, c.bits);
    EXPECT_EQ(info.header.biCompression, c.compression);
    const auto* masks = reinterpret_cast<const DWORD*>(info.colours);
    EXPECT_EQ((std::vector<DWORD>{masks[0], masks[1], masks[2]}), (std::vector<DWORD>{0, 0, 0}));
    if (c.compression != BI_BITFIELDS) continue;

    ASSERT_EQ(GetDIBits(section.dc(), section.bitmap(), 0, 1, nullptr, info.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ((std::vector<DWORD>{masks[0], masks[1], masks[2]}),
              (std::vector<DWORD>{c.masks[0], c.masks[1], c.masks[2]}));
    std::memset(info.colours, 0, 3 * sizeof(DWORD));
    std::uint32_t pixel = 0;
    ASSERT_EQ(GetDIBits(section.dc(), section.bitmap(), 0, 1, &pixel, info.get(), DIB_RGB_COLORS), 1);
    EXPECT_EQ((std::vector<DWORD>{masks[0], masks[1], masks[2]}),
              (std::vector<DWORD>{c.masks[0], c.masks[1], c.masks[2]}));
    EXPECT_EQ(pixel, c.raw);
  }
}

TEST(GetDIBits, MonochromeBitmapsReadAsBlackAndWhite) {
  const WORD rows[2] = {0x0080, 0x0040};  // top row: pixel 0 set; bottom row: pixel 1 set
  const HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  const HDC dc = CreateCompatibleDC(nullptr);
  SetTextColor(dc, RGB(255, 0, 0));  // not used when reading
  DibInfo info = MakeDibInfo(2, 2, 1);
  DWORD bits[2] = {};
  ASSERT_EQ(GetDIBits(dc, mono, 0, 2, bits, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(info.colours[0].rgbRed, 0);
  EXPECT_EQ(info.colours[1].rgbRed, 255);
  EXPECT_EQ(bits[0] & 0xFF, 0x40u);  // bottom-up: the bottom row first
  EXPECT_EQ(bits[1] & 0xFF, 0x80u);

  info = MakeDibInfo(2, -2, 24);
  BYTE colour[16] = {};
  ASSERT_EQ(GetDIBits(dc, mono, 0, 2, colour, info.get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(colour[0], 0xFF);  // top-left white
  EXPECT_EQ(colour[3], 0x00);  // top-right black
  DeleteObject(mono);
  DeleteDC(dc);
}

}  // namespace
}  // namespace platform::gdi::test
