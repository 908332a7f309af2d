// DIBINDEX colours: raw pixel values on surfaces of indexes, whatever
// colours the table holds; a palette's colour on direct-colour surfaces.
#include <gtest/gtest.h>

#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_test_support.h"
#include "gdi/text/text_test_support.h"

namespace platform::gdi::test {
namespace {

// Every entry black: only the index itself tells the colours apart, so a
// nearest-colour lookup would give index 0 everywhere.
DibInfo AllBlack(int width, int height, int bits) {
  return MakeDibInfo(width, -height, bits, std::vector<COLORREF>(std::size_t{1} << bits, RGB(0, 0, 0)));
}

// The value of a pixel of a top-down DIB of 1 to 8 bits.
std::uint32_t IndexAt(const DibDc& dib, int x, int y) {
  const int bits = dib.bitCount();
  const int stride = (dib.width() * bits + 31) / 32 * 4;
  const BYTE byte = static_cast<const BYTE*>(dib.bits())[y * stride + x * bits / 8];
  const int shift = 8 - bits - (x * bits) % 8;
  return (byte >> shift) & ((1u << bits) - 1u);
}

// Pixel x of row 0 drawn in the colour by each way GDI turns a colour into
// a pixel: SetPixel, a solid brush, a pen, a hatch brush's background, a
// monochrome bitmap's black and (last, its cell runs on to the right) an
// opaque text cell's background.
void DrawEachWay(HDC dc, COLORREF colour) {
  SetPixel(dc, 0, 0, colour);
  {
    Selected brush(dc, CreateSolidBrush(colour));
    PatBlt(dc, 1, 0, 1, 1, PATCOPY);
  }
  {
    Selected pen(dc, CreatePen(PS_SOLID, 1, colour));
    MoveToEx(dc, 2, 0, nullptr);
    LineTo(dc, 3, 0);
  }
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, colour);
  {
    // Row 0 of a horizontal hatch is all gap.
    Selected hatch(dc, CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 0)));
    PatBlt(dc, 3, 0, 1, 1, PATCOPY);
  }
  {
    const BYTE black[2] = {0x00, 0x00};
    HBITMAP mono = CreateBitmap(1, 1, 1, 1, black);
    HDC monoDc = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(monoDc, mono);
    SetTextColor(dc, colour);
    BitBlt(dc, 4, 0, 1, 1, monoDc, 0, 0, SRCCOPY);
    SelectObject(monoDc, previous);
    DeleteDC(monoDc);
    DeleteObject(mono);
  }
  {
    SelectedFont font(dc, "Arial", -16);
    TextOutA(dc, 5, 0, " ", 1);
  }
}
constexpr int kWays = 6;

TEST(DibIndex, EveryWayOfDrawingWritesThePixelValueOnIndexedSurfaces) {
  struct Case {
    int bits;
    WORD index;
    std::uint32_t wanted;
  };
  for (const Case& c : {Case{8, 200, 200}, Case{4, 11, 11}, Case{1, 1, 1}, Case{4, 0x1D, 0xD}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, index " << c.index);
    DibDc dib(AllBlack(32, 2, c.bits));
    DrawEachWay(dib.dc(), DIBINDEX(c.index));
    for (int x = 0; x < kWays; ++x) EXPECT_EQ(IndexAt(dib, x, 0), c.wanted) << "way " << x;
    EXPECT_EQ(IndexAt(dib, 0, 1), 0u);
    // SetPixel answers the colour the value stands for.
    EXPECT_EQ(SetPixel(dib.dc(), 0, 1, DIBINDEX(c.index)), RGB(0, 0, 0));
  }
}

class DibIndexOnDisplay : public DisplayModeTest {};

TEST_F(DibIndexOnDisplay, NamesTheSystemPaletteEntryOnThePaletteDisplay) {
  UseDisplay(8);
  HDC screen = GetDC(nullptr);
  DrawEachWay(screen, DIBINDEX(123));  // an entry that holds black
  ReleaseDC(nullptr, screen);
  auto lock = LockGdi();
  for (int x = 0; x < kWays; ++x) EXPECT_EQ(ScreenSurface().Get(x, 0), 123u) << "way " << x;
}

TEST(DibIndex, DirectColourSurfacesTakeTheColourOfThePaletteEntry) {
  DibDc dib(32, 2, 32, false, true);
  // Without a palette of the program's: the system palette (entry 249 is a
  // static red, entry 5 a static purple).
  DrawEachWay(dib.dc(), DIBINDEX(249));
  for (int x = 0; x < kWays; ++x) EXPECT_EQ(GetPixel(dib.dc(), x, 0), RGB(255, 0, 0)) << "way " << x;
  EXPECT_EQ(SetPixel(dib.dc(), 0, 1, DIBINDEX(5)), RGB(128, 0, 128));

  // With one selected: its entry; past its end, the system palette's.
  struct {
    WORD version = 0x300;
    WORD count = 3;
    PALETTEENTRY entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  } logical;
  HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
  HPALETTE previous = SelectPalette(dib.dc(), palette, FALSE);
  EXPECT_EQ(SetPixel(dib.dc(), 1, 1, DIBINDEX(2)), RGB(70, 80, 90));
  EXPECT_EQ(SetPixel(dib.dc(), 2, 1, DIBINDEX(255)), RGB(255, 255, 255));
  SelectPalette(dib.dc(), previous, FALSE);
  DeleteObject(palette);
}

// Copying colour to monochrome compares with the source's background
// colour; a DIBINDEX there names the colour of that value in the source.
TEST(DibIndex, MonochromeCopiesCompareWithTheNamedValuesColour) {
  DibDc source(MakeDibInfo(4, -1, 8));  // entry i is TableColour(i)
  source.SetRaw(1, 0, 7);
  source.SetRaw(3, 0, 7);
  SetBkColor(source.dc(), DIBINDEX(7));
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, nullptr);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(monoDc, mono);
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 4, 1, source.dc(), 0, 0, SRCCOPY));
  std::vector<COLORREF> row;
  for (int x = 0; x < 4; ++x) row.push_back(GetPixel(monoDc, x, 0));
  SelectObject(monoDc, previous);
  DeleteDC(monoDc);
  DeleteObject(mono);
  const COLORREF white = RGB(255, 255, 255);
  EXPECT_EQ(row, (std::vector<COLORREF>{0, white, 0, white}));
}

}  // namespace
}  // namespace platform::gdi::test
