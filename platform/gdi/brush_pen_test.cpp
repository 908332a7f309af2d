/*
 * Checks brush and pen drawing on small DibDc surfaces by reading the raw pixel values back with
 * Row and Raw. Colours are passed as TableColour(n), and the expected rows list those same numbers
 * n. Brushes and pens are selected with the Selected helper. Brushes are painted with PatBlt,
 * Rectangle, FillRect and FrameRect. Pens are drawn with MoveToEx and LineTo under each ROP2 mode
 * and with the null stock pen. The current position is also checked across SaveDC and RestoreDC.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace platform::gdi::test {
namespace {

using Pixels = std::vector<std::uint32_t>;

// An 8 x 8 pattern DIB whose pixel (x, y) is index (x + y) & 1 ? 2 : 1.
struct PatternDib {
  DibInfo info = MakeDibInfo(8, 8, 8);
  BYTE bits[64];
  PatternDib() {
    // Four colour-table entries, which matches the 4 * sizeof(RGBQUAD) the packed DIB copies after
    // the header.
    info.header.biClrUsed = 4;
    for (int y = 0; y < 8; ++y) {
      // Image row y sits at buffer row 7 - y, so pixel (0, 0) is bits[56] and holds 1.
      for (int x = 0; x < 8; ++x) bits[(7 - y) * 8 + x] = ((x + y) & 1) ? 2 : 1;  // bottom-up rows
    }
  }
};

TEST(PatternBrush, TilesFromTheBrushOrigin) {
  // The packed DIB: header, four colours, then the pixels.
  PatternDib pattern;
  // Packed size is the header, four RGBQUADs and the 64 pixel bytes, in the order
  // CreateDIBPatternBrushPt reads them.
  std::vector<BYTE> packed(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD) + sizeof pattern.bits);
  // Header and colour table are copied as one run of bytes starting at pattern.info.
  std::memcpy(packed.data(), &pattern.info, sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
  std::memcpy(packed.data() + sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD), pattern.bits, sizeof pattern.bits);
  const struct {
    const char* name;
    int originX;
    Pixels row0;
  } cases[] = {{"origin 0", 0, {1, 2, 1, 2}}, {"origin 1", 1, {2, 1, 2, 1}}, {"origin 8", 8, {1, 2, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // From a pointer and from a global block the brush is the same.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, packed.size());
    std::memcpy(GlobalLock(block), packed.data(), packed.size());
    GlobalUnlock(block);
    for (const HBRUSH brush : {CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS),
                               CreateDIBPatternBrush(block, DIB_RGB_COLORS)}) {
      // A fresh surface for each brush, so the second brush's result cannot carry over from the
      // first.
      DibDc dib(4, 2, 8);
      ASSERT_NE(brush, nullptr);
      Selected selected(dib.dc(), brush);
      // The origin is set after the brush is selected and before PatBlt uses it.
      SetBrushOrgEx(dib.dc(), c.originX, 0, nullptr);
      ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 4, 2, PATCOPY));
      EXPECT_EQ(dib.Row(0), c.row0);
      // Next row is shifted by one.
      Pixels row1 = c.row0;
      // One row down, (x + y) & 1 flips, so every 1 becomes 2 and every 2 becomes 1.
      for (auto& v : row1) v = v == 1 ? 2 : 1;
      EXPECT_EQ(dib.Row(1), row1);
    }
    GlobalFree(block);
  }
}

TEST(HatchBrush, LinesInBrushColourGapsByBackgroundMode) {
  const struct {
    const char* name;
    int hatch, mode;
    // Horizontal hatch lines fall on row 4 of the cell and vertical ones on column 4. Every other
    // pixel is a gap.
    Pixels row0, row4;  // rows 0 and 4 of the first 8 pixels
  } cases[] = {
      {"horizontal opaque", HS_HORIZONTAL, OPAQUE, Pixels(8, 3), Pixels(8, 1)},
      {"horizontal transparent", HS_HORIZONTAL, TRANSPARENT, Pixels(8, 9), Pixels(8, 1)},
      {"vertical opaque", HS_VERTICAL, OPAQUE, {3, 3, 3, 3, 1, 3, 3, 3}, {3, 3, 3, 3, 1, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc dib(8, 8, 8);
    for (int y = 0; y < 8; ++y) {
      // The surface is prefilled with 9, so transparent gaps show the untouched destination
      // instead of the background colour 3.
      for (int x = 0; x < 8; ++x) dib.SetRaw(x, y, 9);
    }
    Selected selected(dib.dc(), CreateHatchBrush(c.hatch, TableColour(1)));
    SetBkColor(dib.dc(), TableColour(3));
    SetBkMode(dib.dc(), c.mode);
    ASSERT_TRUE(PatBlt(dib.dc(), 0, 0, 8, 8, PATCOPY));
    EXPECT_EQ(dib.Row(0), c.row0);
    EXPECT_EQ(dib.Row(4), c.row4);
  }
}

// Each mode's expected byte is its ROP2 table applied bit by bit, e.g. R2_XORPEN gives F0 ^ AA =
// 5A and R2_MASKPENNOT gives F0 & ~AA = 50.
TEST(Pens, EveryRop2ModeOnALine) {
  // Pen F0 over destination AA: the result is the ROP2 table applied bitwise.
  const struct {
    int mode;
    std::uint32_t expected;
  } cases[] = {
      {R2_BLACK, 0x00},       {R2_NOTMERGEPEN, 0x05}, {R2_MASKNOTPEN, 0x0A}, {R2_NOTCOPYPEN, 0x0F},
      {R2_MASKPENNOT, 0x50},  {R2_NOT, 0x55},         {R2_XORPEN, 0x5A},     {R2_NOTMASKPEN, 0x5F},
      {R2_MASKPEN, 0xA0},     {R2_NOTXORPEN, 0xA5},   {R2_NOP, 0xAA},        {R2_MERGENOTPEN, 0xAF},
      {R2_COPYPEN, 0xF0},     {R2_MERGEPENNOT, 0xF5}, {R2_MERGEPEN, 0xFA},   {R2_WHITE, 0xFF},
  };
  DibDc dib(4, 1, 8);
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, TableColour(0xF0)));
  for (const auto& c : cases) {
    // The destination is reset to AA for every mode, because the previous mode overwrote pixels 0
    // to 2.
    for (int x = 0; x < 4; ++x) dib.SetRaw(x, 0, 0xAA);
    SetROP2(dib.dc(), c.mode);
    // LineTo leaves the position at (3, 0), so each pass moves back to the start.
    MoveToEx(dib.dc(), 0, 0, nullptr);
    ASSERT_TRUE(LineTo(dib.dc(), 3, 0));
    // The end point is not drawn.
    EXPECT_EQ(dib.Row(0), (Pixels{c.expected, c.expected, c.expected, 0xAA})) << "mode " << c.mode;
  }
}

TEST(Pens, DiagonalAndNullPen) {
  DibDc dib(4, 4, 8);
  {
    Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, TableColour(7)));
    POINT previous{};
    MoveToEx(dib.dc(), 0, 0, nullptr);
    // Only (0, 0) to (3, 3) can be drawn; the end point (4, 4) is both excluded and off the
    // surface.
    LineTo(dib.dc(), 4, 4);
    // The previous position reported is where LineTo left it, (4, 4).
    MoveToEx(dib.dc(), 1, 1, &previous);
    EXPECT_EQ(previous.x, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dib.Raw(i, i), 7u) << i;
    EXPECT_EQ(dib.Raw(1, 0), 0u);
  }
  // Selected after the block ends. The row-3 expectation shows the null pen leaves the diagonal's
  // (3, 3) pixel and draws nothing new.
  SelectObject(dib.dc(), GetStockObject(NULL_PEN));
  MoveToEx(dib.dc(), 0, 3, nullptr);
  LineTo(dib.dc(), 4, 3);
  EXPECT_EQ(dib.Row(3), (Pixels{0, 0, 0, 7}));
}

TEST(Pens, CurrentPositionFollowsMovesLinesAndSavedStates) {
  DibDc dib(4, 4, 8);
  POINT at{-1, -1};
  ASSERT_TRUE(GetCurrentPositionEx(dib.dc(), &at));
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  // A negative y is kept as given; it is saved by SaveDC and comes back unchanged after the
  // LineTo.
  MoveToEx(dib.dc(), 3, -2, nullptr);
  const int saved = SaveDC(dib.dc());
  LineTo(dib.dc(), 1, 2);
  ASSERT_TRUE(GetCurrentPositionEx(dib.dc(), &at));
  EXPECT_EQ(at.x, 1);
  EXPECT_EQ(at.y, 2);
  RestoreDC(dib.dc(), saved);
  ASSERT_TRUE(GetCurrentPositionEx(dib.dc(), &at));
  EXPECT_EQ(at.x, 3);
  EXPECT_EQ(at.y, -2);
  EXPECT_FALSE(GetCurrentPositionEx(dib.dc(), nullptr));
  EXPECT_FALSE(GetCurrentPositionEx(nullptr, &at));
}

TEST(Rectangles, OutlineFillAndFrames) {
  DibDc dib(5, 4, 8);
  Selected pen(dib.dc(), CreatePen(PS_SOLID, 1, TableColour(1)));
  Selected brush(dib.dc(), CreateSolidBrush(TableColour(2)));
  // Right and bottom edges are exclusive: the outline covers columns 0 to 3 in pen index 1, the
  // inside is brush index 2, and column 4 stays 0.
  ASSERT_TRUE(Rectangle(dib.dc(), 0, 0, 4, 4));
  EXPECT_EQ(dib.Row(0), (Pixels{1, 1, 1, 1, 0}));
  EXPECT_EQ(dib.Row(1), (Pixels{1, 2, 2, 1, 0}));
  EXPECT_EQ(dib.Row(3), (Pixels{1, 1, 1, 1, 0}));

  // XOR on a one-pixel-high rectangle flips each pixel once.
  SetROP2(dib.dc(), R2_XORPEN);
  for (int x = 0; x < 5; ++x) dib.SetRaw(x, 3, 0);
  // A one-pixel-high rectangle is all outline. XOR of pen 1 over 0 gives 1, and a pixel drawn
  // twice would return to 0. Column 3 is excluded.
  ASSERT_TRUE(Rectangle(dib.dc(), 0, 3, 3, 4));
  EXPECT_EQ(dib.Row(3), (Pixels{1, 1, 1, 0, 0}));
  SetROP2(dib.dc(), R2_COPYPEN);

  const HBRUSH three = CreateSolidBrush(TableColour(3));
  const RECT inner{1, 1, 4, 3};
  // Fills columns 1 to 3 of rows 1 and 2 and returns 1.
  EXPECT_EQ(FillRect(dib.dc(), &inner, three), 1);
  EXPECT_EQ(dib.Row(1), (Pixels{1, 3, 3, 3, 0}));
  const RECT frame{0, 0, 5, 3};
  // A one-pixel border of the brush around columns 0 to 4 and rows 0 to 2, which fills the ends of
  // row 1 with 3.
  EXPECT_EQ(FrameRect(dib.dc(), &frame, three), 1);
  EXPECT_EQ(dib.Row(0), Pixels(5, 3));
  EXPECT_EQ(dib.Row(1), (Pixels{3, 3, 3, 3, 3}));
  DeleteObject(three);
}

TEST(Rectangles, FillRectTakesSystemColourIndexes) {
  DibDc dib(2, 1, 24);
  const RECT all{0, 0, 2, 1};
  // A brush value of a system colour index + 1 fills with GetSysColor of that index. 0x4000 is
  // rejected with 0.
  EXPECT_EQ(FillRect(dib.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1))), 1);
  EXPECT_EQ(GetPixel(dib.dc(), 1, 0), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(FillRect(dib.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x4000))), 0);
}

}  // namespace
}  // namespace platform::gdi::test
