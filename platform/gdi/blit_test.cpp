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

struct Format {
  const char* name;
  int bits;
  bool masks565;
  std::uint32_t colourBits;  // the bits that carry colour
};

constexpr Format kFormats[] = {
    {"8", 8, false, 0xFF},          {"16/555", 16, false, 0x7FFF},      {"16/565", 16, true, 0xFFFF},
    {"24", 24, false, 0xFFFFFF},    {"32", 32, false, 0xFFFFFF},
};

std::uint32_t Repeat(std::uint8_t byte) { return byte * 0x01010101u; }

// With pattern F0, source CC and destination AA in every bit position, any
// ROP3 leaves its own truth-table byte: each code checks itself.
TEST(BlitRop, EveryRop3CodeInEveryFormat) {
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    DibDc dest(2, 1, format.bits, format.masks565);
    DibDc source(1, 1, format.bits, format.masks565);
    // The brush colour is whatever colour pixel value F0.. has here.
    dest.SetRaw(1, 0, Repeat(0xF0) & format.colourBits);
    const COLORREF patternColour = GetPixel(dest.dc(), 1, 0);
    const HBRUSH brush = CreateSolidBrush(patternColour);
    const HGDIOBJ oldBrush = SelectObject(dest.dc(), brush);
    for (int code = 0; code < 256; ++code) {
      dest.SetRaw(0, 0, Repeat(0xAA));
      source.SetRaw(0, 0, Repeat(0xCC));
      ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, static_cast<DWORD>(code) << 16));
      EXPECT_EQ(dest.Raw(0, 0) & format.colourBits, Repeat(static_cast<std::uint8_t>(code)) & format.colourBits)
          << "ROP " << code;
    }
    SelectObject(dest.dc(), oldBrush);
    DeleteObject(brush);
  }
}

TEST(BlitRop, NamedCodesAreTheirTruthTables) {
  const struct {
    DWORD rop;
    std::uint8_t table;
  } cases[] = {{SRCCOPY, 0xCC},   {SRCPAINT, 0xEE},  {SRCAND, 0x88},    {SRCINVERT, 0x66}, {SRCERASE, 0x44},
               {NOTSRCCOPY, 0x33}, {MERGECOPY, 0xC0}, {MERGEPAINT, 0xBB}, {PATCOPY, 0xF0},   {PATPAINT, 0xFB},
               {PATINVERT, 0x5A}, {DSTINVERT, 0x55}, {BLACKNESS, 0x00},  {WHITENESS, 0xFF}};
  DibDc dest(1, 1, 8);
  DibDc source(1, 1, 8);
  const HBRUSH brush = CreateSolidBrush(TableColour(0xF0));
  const HGDIOBJ old = SelectObject(dest.dc(), brush);
  for (const auto& c : cases) {
    dest.SetRaw(0, 0, 0xAA);
    source.SetRaw(0, 0, 0xCC);
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 1, 1, source.dc(), 0, 0, c.rop));
    EXPECT_EQ(dest.Raw(0, 0), c.table) << std::hex << c.rop;
  }
  SelectObject(dest.dc(), old);
  DeleteObject(brush);
}

// A row of distinct indexes in an 8-bit DIB, stretched into another with
// the same colour table so values compare directly.
struct StretchCase {
  const char* name;
  int destX, destWidth, srcX, srcWidth, mode;
  Pixels expected;
};

TEST(StretchBlt, RowsUpDownAndMirrored) {
  const Pixels sourceRow = {0x0F, 0x3C, 0xF0, 0x55};
  const StretchCase cases[] = {
      {"same size", 0, 4, 0, 4, COLORONCOLOR, {0x0F, 0x3C, 0xF0, 0x55, 0, 0, 0, 0}},
      {"doubled", 0, 8, 0, 4, COLORONCOLOR, {0x0F, 0x0F, 0x3C, 0x3C, 0xF0, 0xF0, 0x55, 0x55}},
      {"mirrored by the destination", 3, -4, 0, 4, COLORONCOLOR, {0x55, 0xF0, 0x3C, 0x0F, 0, 0, 0, 0}},
      {"mirrored by the source", 0, 4, 3, -4, COLORONCOLOR, {0x55, 0xF0, 0x3C, 0x0F, 0, 0, 0, 0}},
      {"mirrored twice: each area lies between its corners",
       3,
       -4,
       3,
       -4,
       COLORONCOLOR,
       {0x0F, 0x3C, 0xF0, 0, 0, 0, 0, 0}},
      // The source's first pixel lies past the bitmap: the destination
      // loses its first pixel too, and the rest is mirrored.
      {"a mirrored source ends before its start", 0, 4, 2, -4, COLORONCOLOR, {0, 0xF0, 0x3C, 0x0F, 0, 0, 0, 0}},
      {"doubled and mirrored", 7, -8, 0, 4, COLORONCOLOR, {0x55, 0x55, 0xF0, 0xF0, 0x3C, 0x3C, 0x0F, 0x0F}},
      {"halved, AND of the pairs", 0, 2, 0, 4, BLACKONWHITE, {0x0C, 0x50, 0, 0, 0, 0, 0, 0}},
      {"halved, OR of the pairs", 0, 2, 0, 4, WHITEONBLACK, {0x3F, 0xF5, 0, 0, 0, 0, 0, 0}},
  };
  for (const StretchCase& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc source(4, 1, 8);
    DibDc dest(8, 1, 8);
    for (int x = 0; x < 4; ++x) source.SetRaw(x, 0, sourceRow[static_cast<std::size_t>(x)]);
    SetStretchBltMode(dest.dc(), c.mode);
    ASSERT_TRUE(StretchBlt(dest.dc(), c.destX, 0, c.destWidth, 1, source.dc(), c.srcX, 0, c.srcWidth, 1, SRCCOPY));
    EXPECT_EQ(dest.Row(0), c.expected);
  }
}

TEST(StretchBlt, SourcePartsPastTheBitmapLeaveTheDestination) {
  // Source (1, 1, -8, -8) covers 1 .. -6 on each axis, mirrored; only 0 and
  // 1 lie on the bitmap. They are drawn where an unmirrored copy draws
  // them, the destination's bottom-right 2 x 2, mirrored there.
  DibDc source(8, 8, 8);
  DibDc dest(8, 8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      source.SetRaw(x, y, static_cast<std::uint32_t>(y * 8 + x + 1));
      dest.SetRaw(x, y, 0xEE);
    }
  }
  ASSERT_TRUE(StretchBlt(dest.dc(), 0, 0, 8, 8, source.dc(), 1, 1, -8, -8, SRCCOPY));
  EXPECT_EQ(dest.Raw(6, 6), 10u);  // source (1, 1)
  EXPECT_EQ(dest.Raw(7, 6), 9u);   // source (0, 1)
  EXPECT_EQ(dest.Raw(6, 7), 2u);   // source (1, 0)
  EXPECT_EQ(dest.Raw(7, 7), 1u);   // source (0, 0)
  EXPECT_EQ(dest.Raw(5, 6), 0xEEu);
  EXPECT_EQ(dest.Raw(6, 5), 0xEEu);
  EXPECT_EQ(dest.Raw(0, 0), 0xEEu);
  EXPECT_EQ(dest.Raw(1, 1), 0xEEu);
}

TEST(StretchBlt, ColumnsMirrorVertically) {
  DibDc source(1, 3, 24);
  DibDc dest(1, 3, 24);
  for (int y = 0; y < 3; ++y) source.SetRaw(0, y, 0x111111u * static_cast<std::uint32_t>(y + 1));
  ASSERT_TRUE(StretchBlt(dest.dc(), 0, 2, 1, -3, source.dc(), 0, 0, 1, 3, SRCCOPY));
  EXPECT_EQ(dest.Column(0), (Pixels{0x333333, 0x222222, 0x111111}));
  // Shrinking a 3-high column to 1 with COLORONCOLOR keeps the row under
  // the destination pixel's centre.
  DibDc one(1, 1, 24);
  SetStretchBltMode(one.dc(), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(one.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 1, 3, SRCCOPY));
  EXPECT_EQ(one.Raw(0, 0), 0x222222u);
}

TEST(BitBlt, ConvertsBetweenDepths) {
  const std::vector<COLORREF> colours = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0),
                                         RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 255)};
  struct Depth {
    const char* name;
    int bits;
    bool masks565;
  };
  const Depth depths[] = {{"8", 8, false}, {"16/555", 16, false}, {"16/565", 16, true}, {"24", 24, false},
                          {"32", 32, false}};
  auto make = [&](const Depth& d) {
    return d.bits == 8 ? std::make_unique<DibDc>(MakeDibInfo(8, 1, 8, colours))
                       : std::make_unique<DibDc>(8, 1, d.bits, d.masks565);
  };
  for (const Depth& from : depths) {
    for (const Depth& to : depths) {
      SCOPED_TRACE(std::string(from.name) + " to " + to.name);
      auto source = make(from);
      auto dest = make(to);
      for (int x = 0; x < 8; ++x) SetPixel(source->dc(), x, 0, colours[static_cast<std::size_t>(x)]);
      ASSERT_TRUE(BitBlt(dest->dc(), 0, 0, 8, 1, source->dc(), 0, 0, SRCCOPY));
      for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dest->dc(), x, 0), colours[static_cast<std::size_t>(x)]) << x;
    }
  }
}

// Copies between surfaces whose channels sit in different places, clipped
// to two rectangles and partly outside the source, against images worked
// out channel by channel here. SRCPAINT onto zero takes the pixel-by-pixel
// path to the same result, so both paths are held to one answer.
TEST(BitBlt, ChannelLayoutsConvertWholeRows) {
  struct LayoutCase {
    const char* name;
    int bits;
    DWORD sourceMasks[3], destMasks[3];
    std::uint32_t (*convert)(std::uint32_t);
  };
  const LayoutCase cases[] = {
      {"16/555 to 16/565", 16, {0x7C00, 0x03E0, 0x001F}, {0xF800, 0x07E0, 0x001F},
       [](std::uint32_t v) {
         const std::uint32_t green = (v >> 5) & 0x1F;  // 5 bits widened to 6 by repeating the top bit
         return ((v & 0x7C00) << 1) | (((green << 1) | (green >> 4)) << 5) | (v & 0x1F);
       }},
      {"16/565 to 16/555", 16, {0xF800, 0x07E0, 0x001F}, {0x7C00, 0x03E0, 0x001F},
       [](std::uint32_t v) { return ((v >> 1) & 0x7C00) | ((v >> 1) & 0x03E0) | (v & 0x1F); }},
  };
  const auto info = [](int width, int height, int bits, const DWORD (&masks)[3]) {
    DibInfo result = MakeDibInfo(width, height, bits);
    result.header.biCompression = BI_BITFIELDS;
    std::memcpy(result.colours, masks, sizeof masks);
    return result;
  };
  constexpr int kSourceWidth = 13, kDestWidth = 17, kHeight = 5;
  // The area starts one pixel left of the source and runs one past its end.
  constexpr int kDestX = 2, kSourceX = -1, kCopyWidth = kSourceWidth + 2;
  const RECT clips[] = {{0, 0, 6, 3}, {9, 1, 16, 5}};
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc source(info(kSourceWidth, kHeight, c.bits, c.sourceMasks));
    ASSERT_NE(source.bits(), nullptr);
    std::uint32_t seed = 0x2468ACE1u;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kSourceWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        source.SetRaw(x, y, seed >> 8);  // every bit, the unused top bit of 5-5-5 too
      }
    }
    std::vector<Pixels> expected(kHeight, Pixels(kDestWidth, 0));
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kDestWidth; ++x) {
        const int sx = kSourceX + (x - kDestX);
        const bool clipped = std::none_of(std::begin(clips), std::end(clips), [&](const RECT& r) {
          return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        });
        if (clipped || x < kDestX || x >= kDestX + kCopyWidth || sx < 0 || sx >= kSourceWidth) continue;
        expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = c.convert(source.Raw(sx, y));
      }
    }
    for (DWORD rop : {SRCCOPY, SRCPAINT}) {
      SCOPED_TRACE(rop == SRCCOPY ? "SRCCOPY" : "SRCPAINT");
      DibDc dest(info(kDestWidth, kHeight, c.bits, c.destMasks));
      ASSERT_NE(dest.bits(), nullptr);
      const HRGN region = CreateRectRgnIndirect(&clips[0]);
      const HRGN second = CreateRectRgnIndirect(&clips[1]);
      CombineRgn(region, region, second, RGN_OR);
      ASSERT_EQ(SelectClipRgn(dest.dc(), region), COMPLEXREGION);
      DeleteObject(region);
      DeleteObject(second);
      ASSERT_TRUE(BitBlt(dest.dc(), kDestX, 0, kCopyWidth, kHeight, source.dc(), kSourceX, 0, rop));
      for (int y = 0; y < kHeight; ++y) EXPECT_EQ(dest.Row(y), expected[static_cast<std::size_t>(y)]) << "row " << y;
    }
  }
}

TEST(BitBlt, MonochromeTakesTheDcColours) {
  // 0b10100000: pixels 0 and 2 white (1), the rest black (0).
  const WORD row = 0x00A0;
  const HBITMAP mono = CreateBitmap(4, 1, 1, 1, &row);
  const HDC monoDc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(monoDc, mono);
  DibDc colour(4, 1, 24);

  // Monochrome to colour: black bits take the text colour, white the background.
  SetTextColor(colour.dc(), RGB(255, 0, 0));
  SetBkColor(colour.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(colour.dc(), 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(colour.dc(), 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(colour.dc(), 1, 0), RGB(255, 0, 0));

  // Colour to monochrome: the source's background colour becomes white.
  SetBkColor(colour.dc(), RGB(255, 0, 0));
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, colour.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(monoDc, 1, 0), RGB(255, 255, 255));

  SelectObject(monoDc, old);
  DeleteObject(mono);
  DeleteDC(monoDc);
}

TEST(BitBlt, OverlappingCopiesWithinOneBitmap) {
  const struct {
    const char* name;
    int destX, srcX, width;
    Pixels expected;
  } cases[] = {
      {"to the right", 2, 0, 6, {1, 2, 1, 2, 3, 4, 5, 6}},
      {"to the left", 0, 2, 6, {3, 4, 5, 6, 7, 8, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc dib(8, 1, 8);
    for (int x = 0; x < 8; ++x) dib.SetRaw(x, 0, static_cast<std::uint32_t>(x + 1));
    ASSERT_TRUE(BitBlt(dib.dc(), c.destX, 0, c.width, 1, dib.dc(), c.srcX, 0, SRCCOPY));
    EXPECT_EQ(dib.Row(0), c.expected);
  }
}

// Full-width copies between bitmaps laid out alike move all their rows in
// one block; every orientation and row offset must land each row where a
// row-by-row copy would, and rows past the source's end stay as they were.
TEST(BitBlt, FullWidthCopiesLandEveryRowInPlace) {
  const struct {
    const char* name;
    bool sourceTopDown, destTopDown;
    int destY, sourceY, rows;
  } cases[] = {
      {"bottom-up", false, false, 1, 2, 3},   {"top-down", true, true, 0, 1, 4},
      {"mixed", false, true, 2, 0, 3},        {"whole", false, false, 0, 0, 5},
      {"past the source", true, true, 2, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc source(4, 5, 16, false, c.sourceTopDown);
    DibDc dest(4, 5, 16, false, c.destTopDown);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 4; ++x) {
        source.SetRaw(x, y, static_cast<std::uint32_t>(0x100 * (y + 1) + x));
        dest.SetRaw(x, y, 0x7777);
      }
    }
    ASSERT_TRUE(BitBlt(dest.dc(), 0, c.destY, 4, c.rows, source.dc(), 0, c.sourceY, SRCCOPY));
    for (int y = 0; y < 5; ++y) {
      const int from = c.sourceY + (y - c.destY);
      const bool copied = y >= c.destY && y < c.destY + c.rows && from < 5;
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dest.Raw(x, y), copied ? static_cast<std::uint32_t>(0x100 * (from + 1) + x) : 0x7777u)
            << x << "," << y;
      }
    }
  }
  // Within one bitmap the rows move intact whichever way they overlap.
  for (const int shift : {1, -1}) {
    SCOPED_TRACE(shift);
    DibDc dib(2, 4, 16);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 2; ++x) dib.SetRaw(x, y, static_cast<std::uint32_t>(y + 1));
    }
    ASSERT_TRUE(BitBlt(dib.dc(), 0, shift > 0 ? 1 : 0, 2, 3, dib.dc(), 0, shift > 0 ? 0 : 1, SRCCOPY));
    const Pixels expected = shift > 0 ? Pixels{1, 1, 2, 3} : Pixels{2, 3, 4, 4};
    for (int y = 0; y < 4; ++y) EXPECT_EQ(dib.Raw(0, y), expected[static_cast<std::size_t>(y)]) << y;
  }
}

// A blit within one bitmap lands as the same blit from an untouched copy of
// it would: scrolls moved in place in every direction and with sources off
// the edge, clips of one and of several rectangles, other raster ops and
// stretches.
TEST(BitBlt, WithinOneBitmapActsAsFromACopy) {
  struct Move {
    int x, y, width, height, srcX, srcY, srcWidth, srcHeight;
  };
  const Move moves[] = {
      {1, 2, 5, 4, 3, 1, 5, 4},   {3, 1, 5, 4, 1, 2, 5, 4},  {2, 0, 5, 5, 2, 2, 5, 5},  {2, 2, 5, 5, 2, 0, 5, 5},
      {0, 1, 9, 5, 0, 2, 9, 5},   {0, 2, 9, 5, 0, 0, 9, 5},  {4, 3, 5, 4, 0, -2, 5, 4}, {0, 0, 6, 7, -3, 1, 6, 7},
      {1, 1, 6, 4, 0, 0, 3, 6},   {0, 0, 9, 7, 1, 1, 4, 3},
  };
  const std::vector<RECT> clips[] = {{}, {RECT{1, 1, 8, 6}}, {RECT{0, 0, 4, 7}, RECT{6, 2, 9, 5}}};
  for (const int bits : {8, 24}) {
    for (const bool topDown : {false, true}) {
      for (const Move& m : moves) {
        for (const std::vector<RECT>& clip : clips) {
          for (const DWORD rop : {SRCCOPY, SRCPAINT}) {
            SCOPED_TRACE(::testing::Message() << bits << " bits" << (topDown ? " top-down" : "") << " to " << m.x
                                              << "," << m.y << " from " << m.srcX << "," << m.srcY << " clip "
                                              << clip.size() << " rop " << rop);
            DibDc dib(9, 7, bits, false, topDown);
            DibDc copy(9, 7, bits, false, topDown);
            DibDc wanted(9, 7, bits, false, topDown);
            for (int y = 0; y < 7; ++y) {
              for (int x = 0; x < 9; ++x) {
                const auto value = static_cast<std::uint32_t>((y * 9 + x) * 0x010305u + 0x11) & ((1u << bits) - 1u);
                dib.SetRaw(x, y, value);
                copy.SetRaw(x, y, value);
                wanted.SetRaw(x, y, value);
              }
            }
            HRGN region = nullptr;
            for (const RECT& r : clip) {
              const HRGN part = CreateRectRgn(r.left, r.top, r.right, r.bottom);
              if (region == nullptr) {
                region = part;
              } else {
                CombineRgn(region, region, part, RGN_OR);
                DeleteObject(part);
              }
            }
            SelectClipRgn(dib.dc(), region);
            SelectClipRgn(wanted.dc(), region);
            if (region != nullptr) DeleteObject(region);
            ASSERT_TRUE(StretchBlt(dib.dc(), m.x, m.y, m.width, m.height, dib.dc(), m.srcX, m.srcY, m.srcWidth,
                                   m.srcHeight, rop));
            ASSERT_TRUE(StretchBlt(wanted.dc(), m.x, m.y, m.width, m.height, copy.dc(), m.srcX, m.srcY, m.srcWidth,
                                   m.srcHeight, rop));
            for (int y = 0; y < 7; ++y) EXPECT_EQ(dib.Row(y), wanted.Row(y)) << "row " << y;
          }
        }
      }
    }
  }
}

TEST(BitBlt, SourceAreaOutsideTheSourceLeavesTheDestination) {
  // The plain copy and the general path agree.
  for (DWORD rop : {SRCCOPY, SRCPAINT}) {
    SCOPED_TRACE(rop);
    DibDc source(3, 1, 8);
    DibDc dest(4, 1, 8);
    for (int x = 0; x < 3; ++x) source.SetRaw(x, 0, static_cast<std::uint32_t>(x + 1));
    for (int x = 0; x < 4; ++x) dest.SetRaw(x, 0, 0x40);
    ASSERT_TRUE(BitBlt(dest.dc(), 0, 0, 4, 1, source.dc(), -1, 0, rop));
    if (rop == SRCCOPY) {
      EXPECT_EQ(dest.Row(0), (Pixels{0x40, 1, 2, 3}));
    } else {
      EXPECT_EQ(dest.Row(0), (Pixels{0x40, 0x41, 0x42, 0x43}));
    }
  }
}

TEST(BitBlt, ExtremeSizesStayOnTheSurface) {
  DibDc source(2, 2, 8);
  DibDc dest(4, 2, 8);
  source.SetRaw(0, 0, 7);
  EXPECT_TRUE(PatBlt(dest.dc(), 1, 0, 0x7FFFFFFF, 1, WHITENESS));
  EXPECT_EQ(dest.Row(0), (Pixels{0, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(StretchBlt(dest.dc(), -0x7FFFFFFF, 0, 0x7FFFFFFF, 2, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dest.dc(), 0, 0, 4, 2, source.dc(), 0x7FFFFFF0, 0, 0x7FFFFFFF, 2, SRCAND));
  SetStretchBltMode(dest.dc(), BLACKONWHITE);
  EXPECT_TRUE(StretchBlt(dest.dc(), 0, 1, 1, 1, source.dc(), -0x40000000, 0, 0x7FFFFFFF, 0x7FFFFFFF, SRCCOPY));
  const DibInfo info = MakeDibInfo(2, 2, 8);
  const BYTE bits[8] = {};
  EXPECT_EQ(SetDIBitsToDevice(dest.dc(), 0, 0, 2, 2, 0x7FFFFFFF, 0x7FFFFFFF, 0, 2, bits, info.get(),
                              DIB_RGB_COLORS),
            2);
  // Scaled up fourfold, both ends of the destination land on the edges of
  // the coordinate range, whose width must still be a number.
  SetStretchBltMode(dest.dc(), COLORONCOLOR);
  ASSERT_NE(SetMapMode(dest.dc(), MM_ANISOTROPIC), 0);
  SetWindowExtEx(dest.dc(), 1, 1, nullptr);
  SetViewportExtEx(dest.dc(), 4, 4, nullptr);
  EXPECT_TRUE(StretchBlt(dest.dc(), -0x20000000, 0, 0x40000000, 1, source.dc(), 0, 0, 2, 2, SRCCOPY));
  EXPECT_TRUE(PatBlt(dest.dc(), -0x20000000, -0x20000000, 0x40000000, 0x40000000, BLACKNESS));
  EXPECT_EQ(dest.Row(1), (Pixels{0, 0, 0, 0}));
}

TEST(BitBlt, ClipLimitsTheDrawing) {
  DibDc dib(6, 1, 8);
  const HRGN region = CreateRectRgn(0, 0, 2, 1);
  const HRGN second = CreateRectRgn(4, 0, 5, 1);
  CombineRgn(region, region, second, RGN_OR);
  ASSERT_EQ(SelectClipRgn(dib.dc(), region), COMPLEXREGION);
  DeleteObject(region);  // the DC keeps its own copy
  DeleteObject(second);
  ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 6, 1, WHITENESS));
  EXPECT_EQ(dib.Row(0), (Pixels{0xFF, 0xFF, 0, 0, 0xFF, 0}));

  ASSERT_EQ(IntersectClipRect(dib.dc(), 1, 0, 6, 1), COMPLEXREGION);
  RECT box{};
  EXPECT_EQ(GetClipBox(dib.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 5);
  ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 6, 1, BLACKNESS));
  EXPECT_EQ(dib.Row(0), (Pixels{0xFF, 0, 0, 0, 0, 0}));

  SelectClipRgn(dib.dc(), nullptr);
  ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 6, 1, BLACKNESS));
  EXPECT_EQ(dib.Row(0), Pixels(6, 0));

  // SelectObject of a region sets the clip as well.
  const HRGN last = CreateRectRgn(5, 0, 6, 1);
  EXPECT_EQ(SelectObject(dib.dc(), last), reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SIMPLEREGION)));
  DeleteObject(last);
  ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 6, 1, WHITENESS));
  EXPECT_EQ(dib.Row(0), (Pixels{0, 0, 0, 0, 0, 0xFF}));
}

TEST(ScrollDC, MovesPixelsAndReportsTheUncoveredArea) {
  DibDc dib(6, 1, 8);
  for (int x = 0; x < 6; ++x) dib.SetRaw(x, 0, static_cast<std::uint32_t>(x + 1));
  const RECT area{0, 0, 6, 1};
  RECT update{};
  ASSERT_TRUE(ScrollDC(dib.dc(), 2, 0, &area, &area, nullptr, &update));
  EXPECT_EQ(dib.Row(0), (Pixels{1, 2, 1, 2, 3, 4}));
  EXPECT_EQ(update.left, 0);
  EXPECT_EQ(update.right, 2);
}

TEST(ScrollDC, AnswersTheUncoveredAreaInDeviceCoordinates) {
  // Logical (0, 0) sits at device (2, 3); a diagonal move of the logical
  // rect (0, 0, 6, 6) uncovers an L along its top and left edges.
  DibDc dib(10, 10, 8);
  SetViewportOrgEx(dib.dc(), 2, 3, nullptr);
  const RECT area{0, 0, 6, 6};
  const HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
  RECT update{};
  ASSERT_TRUE(ScrollDC(dib.dc(), 2, 1, &area, &area, uncovered, &update));
  EXPECT_EQ(update.left, 2);
  EXPECT_EQ(update.top, 3);
  EXPECT_EQ(update.right, 8);
  EXPECT_EQ(update.bottom, 9);
  const HRGN expected = CreateRectRgn(2, 3, 8, 4);
  const HRGN leftEdge = CreateRectRgn(2, 4, 4, 9);
  CombineRgn(expected, expected, leftEdge, RGN_OR);
  EXPECT_TRUE(EqualRgn(uncovered, expected));
  EXPECT_FALSE(PtInRegion(uncovered, 5, 6));  // the moved pixels need no repaint
  DeleteObject(leftEdge);
  DeleteObject(expected);
  DeleteObject(uncovered);
}

TEST(BitBlt, BadHandlesAndMissingSourceFail) {
  DibDc dib(2, 2, 8);
  EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, dib.dc(), 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(dib.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  // Operations without a source need none.
  EXPECT_TRUE(BitBlt(dib.dc(), 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT));
  EXPECT_EQ(dib.Raw(0, 0), 0xFFu);
  EXPECT_FALSE(PatBlt(dib.dc(), 0, 0, 1, 1, SRCCOPY));
  const HDC gone = CreateCompatibleDC(nullptr);
  DeleteDC(gone);
  EXPECT_FALSE(PatBlt(gone, 0, 0, 1, 1, BLACKNESS));
}

}  // namespace
}  // namespace platform::gdi::test
