#include <gtest/gtest.h>

#include <vector>

#include "gdi/gdi_test_support.h"
#include "win/gdi.h"

namespace platform::gdi::test {
namespace {

// A logical palette owned for the length of a scope.
class Palette {
 public:
  explicit Palette(const std::vector<PALETTEENTRY>& entries) {
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(entries.size());
    std::copy(entries.begin(), entries.end(), lp->palPalEntry);
    handle_ = CreatePalette(lp);
  }
  ~Palette() { DeleteObject(handle_); }
  Palette(const Palette&) = delete;
  Palette& operator=(const Palette&) = delete;
  HPALETTE get() const { return handle_; }

 private:
  HPALETTE handle_;
};

class PaletteTest : public DisplayModeTest {};

TEST_F(PaletteTest, NearestIndexAndEntries) {
  Palette palette({{0, 0, 0, 0}, {250, 10, 10, 0}, {10, 250, 10, 0}, {200, 200, 200, 0}});
  const struct {
    COLORREF colour;
    UINT index;
  } cases[] = {{RGB(255, 0, 0), 1}, {RGB(0, 200, 0), 2}, {RGB(20, 20, 20), 0}, {RGB(180, 190, 255), 3}};
  for (const auto& c : cases) EXPECT_EQ(GetNearestPaletteIndex(palette.get(), c.colour), c.index) << c.colour;

  EXPECT_EQ(GetPaletteEntries(palette.get(), 0, 0, nullptr), 4u);
  PALETTEENTRY out[4]{};
  EXPECT_EQ(GetPaletteEntries(palette.get(), 2, 4, out), 2u);
  EXPECT_EQ(out[1].peRed, 200);
  const PALETTEENTRY blue{0, 0, 255, 0};
  EXPECT_EQ(SetPaletteEntries(palette.get(), 3, 1, &blue), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(palette.get(), RGB(0, 0, 200)), 3u);
  EXPECT_EQ(GetNearestPaletteIndex(nullptr, 0), CLR_INVALID);

  PALETTEENTRY statics[20]{};
  ASSERT_EQ(GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics), 20u);
  EXPECT_EQ(statics[19].peRed, 255);
  EXPECT_EQ(statics[13].peRed, 255);
  EXPECT_EQ(statics[13].peGreen, 0);
}

TEST_F(PaletteTest, RealizingOnThePaletteDisplay) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  ASSERT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE);
  // Two colours of their own and one the static colours already have.
  Palette palette({{10, 20, 30, PC_NOCOLLAPSE}, {40, 50, 60, 0}, {255, 255, 255, 0}});
  const HPALETTE old = SelectPalette(screen, palette.get(), FALSE);
  EXPECT_EQ(RealizePalette(screen), 2u);
  EXPECT_EQ(RealizePalette(screen), 0u);  // already in place

  PALETTEENTRY system[256]{};
  ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, system), 256u);
  EXPECT_EQ(system[10].peRed, 10);
  EXPECT_EQ(system[11].peRed, 40);

  // Drawing with palette indexes reaches those system entries; pixels read
  // back through the system palette.
  ASSERT_EQ(SetPixel(screen, 5, 5, PALETTEINDEX(1)), RGB(40, 50, 60));
  EXPECT_EQ(GetPixel(screen, 5, 5), RGB(40, 50, 60));
  // A plain colour is the nearest static colour.
  EXPECT_EQ(SetPixel(screen, 6, 5, RGB(250, 5, 5)), RGB(255, 0, 0));
  // A picture's colours go to the nearest colour of the realized palette.
  DibInfo info = MakeDibInfo(2, 1, 24);
  const BYTE picture[8] = {60, 50, 41, 31, 21, 11, 0, 0};  // (41, 50, 60) and (11, 21, 31)
  ASSERT_EQ(StretchDIBits(screen, 0, 9, 2, 1, 0, 0, 2, 1, picture, info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(screen, 0, 9), RGB(40, 50, 60));
  EXPECT_EQ(GetPixel(screen, 1, 9), RGB(10, 20, 30));

  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
}

TEST_F(PaletteTest, APaletteShapedLikeTheSystemPaletteMapsOneToOne) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  // Static colours at both ends, 236 colours of its own in between.
  std::vector<PALETTEENTRY> entries(256);
  PALETTEENTRY statics[20]{};
  GetPaletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), 0, 20, statics);
  for (int i = 0; i < 10; ++i) {
    entries[static_cast<std::size_t>(i)] = statics[i];
    entries[static_cast<std::size_t>(246 + i)] = statics[10 + i];
  }
  for (int i = 10; i < 246; ++i) entries[static_cast<std::size_t>(i)] = {static_cast<BYTE>(i), 3, 3, PC_NOCOLLAPSE};
  Palette palette(entries);
  const HPALETTE old = SelectPalette(screen, palette.get(), FALSE);
  EXPECT_EQ(RealizePalette(screen), 236u);

  // Read back as a program reads a pixel's index: through a 1 x 1
  // compatible bitmap and its bits.
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP one = CreateCompatibleBitmap(screen, 1, 1);
  const HGDIOBJ previous = SelectObject(memory, one);
  for (WORD index : {WORD{3}, WORD{10}, WORD{100}, WORD{245}, WORD{250}}) {
    SetPixel(screen, 0, 0, PALETTEINDEX(index));
    ASSERT_TRUE(BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, SRCCOPY));
    BYTE value[2] = {};
    ASSERT_EQ(GetBitmapBits(one, sizeof value, value), 2);
    EXPECT_EQ(value[0], index);
  }
  SelectObject(memory, previous);
  DeleteObject(one);
  DeleteDC(memory);
  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
}

TEST_F(PaletteTest, AnimatingReservedEntriesRecoloursTheScreen) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  Palette palette({{100, 0, 0, PC_RESERVED}, {0, 100, 0, 0}});
  const HPALETTE old = SelectPalette(screen, palette.get(), FALSE);
  RealizePalette(screen);
  SetPixel(screen, 0, 0, PALETTEINDEX(0));
  SetPixel(screen, 1, 0, PALETTEINDEX(1));

  const PALETTEENTRY next[2] = {{0, 0, 200, PC_RESERVED}, {0, 0, 201, 0}};
  ASSERT_TRUE(AnimatePalette(palette.get(), 0, 2, next));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(0, 0, 200));
  // Entries not reserved for animation stay.
  EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 100, 0));
  PALETTEENTRY entry{};
  GetPaletteEntries(palette.get(), 0, 1, &entry);
  EXPECT_EQ(entry.peBlue, 200);

  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
}

TEST_F(PaletteTest, ExplicitEntriesNameSystemEntries) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  // Entry 0 names system entry 249 (static red) and takes nothing.
  Palette palette({{249, 0, 0, PC_EXPLICIT}});
  const HPALETTE old = SelectPalette(screen, palette.get(), FALSE);
  EXPECT_EQ(RealizePalette(screen), 0u);
  EXPECT_EQ(SetPixel(screen, 0, 0, PALETTEINDEX(0)), RGB(255, 0, 0));
  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
}

TEST_F(PaletteTest, BackgroundPalettesOnlyTakeFreeEntries) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  std::vector<PALETTEENTRY> many(236);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = PALETTEENTRY{static_cast<BYTE>(i), 1, 2, PC_NOCOLLAPSE};
  Palette foreground(many);
  Palette background({{7, 7, 7, 0}});
  const HPALETTE old = SelectPalette(screen, foreground.get(), FALSE);
  EXPECT_EQ(RealizePalette(screen), 236u);
  SelectPalette(screen, background.get(), TRUE);
  // No entry is free: the colour maps to the nearest existing one.
  EXPECT_EQ(RealizePalette(screen), 0u);
  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
}

TEST_F(PaletteTest, SystemPaletteUse) {
  UseDisplay(8);
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(screen, NUMRESERVED), 20);
  EXPECT_EQ(GetSystemPaletteUse(screen), SYSPAL_STATIC);
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_NOSTATIC), SYSPAL_STATIC);
  std::vector<PALETTEENTRY> many(254);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = PALETTEENTRY{static_cast<BYTE>(i), 9, 9, PC_NOCOLLAPSE};
  Palette palette(many);
  const HPALETTE old = SelectPalette(screen, palette.get(), FALSE);
  EXPECT_EQ(RealizePalette(screen), 254u);
  PALETTEENTRY entry{};
  GetSystemPaletteEntries(screen, 1, 1, &entry);
  EXPECT_EQ(entry.peGreen, 9);
  // Back to static use: the static colours return.
  EXPECT_EQ(SetSystemPaletteUse(screen, SYSPAL_STATIC), SYSPAL_NOSTATIC);
  GetSystemPaletteEntries(screen, 1, 1, &entry);
  EXPECT_EQ(entry.peRed, 128);
  EXPECT_EQ(entry.peGreen, 0);
  SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);

  // Without a palette display its use cannot be read or changed.
  UseDisplay(16);
  const HDC plain = GetDC(nullptr);
  EXPECT_EQ(GetSystemPaletteUse(plain), SYSPAL_ERROR);
  ReleaseDC(nullptr, plain);
}

// A screen without a palette fills in a system palette of 256 entries, the
// twenty static colours, ten at each end, and black between them, whatever
// a palette display realized before; but it answers 0 entries.
TEST_F(PaletteTest, AScreenWithoutAPaletteFillsInTheStaticColoursButAnswersNone) {
  UseDisplay(8);
  const HDC eight = GetDC(nullptr);
  std::vector<PALETTEENTRY> red(236, PALETTEENTRY{200, 0, 0, PC_NOCOLLAPSE});
  Palette realized(red);
  const HPALETTE old = SelectPalette(eight, realized.get(), FALSE);
  RealizePalette(eight);
  SelectPalette(eight, old, FALSE);
  ReleaseDC(nullptr, eight);

  const struct {
    UINT index;
    BYTE red, green, blue;
  } entries[] = {{0, 0, 0, 0},          {1, 128, 0, 0},        {7, 192, 192, 192},    {8, 192, 220, 192},
                 {9, 166, 202, 240},    {10, 0, 0, 0},         {127, 0, 0, 0},        {245, 0, 0, 0},
                 {246, 255, 251, 240},  {247, 160, 160, 164},  {248, 128, 128, 128},  {249, 255, 0, 0},
                 {254, 0, 255, 255},    {255, 255, 255, 255}};
  for (const int depth : {16, 24, 32}) {
    SCOPED_TRACE(depth);
    UseDisplay(depth);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetSystemPaletteEntries(screen, 0, 0, nullptr), 0u);
    std::vector<PALETTEENTRY> all(256, PALETTEENTRY{1, 2, 3, 4});
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, all.data()), 0u);
    for (const auto& e : entries) {
      SCOPED_TRACE(e.index);
      const PALETTEENTRY& got = all[e.index];
      EXPECT_EQ((std::vector<int>{got.peRed, got.peGreen, got.peBlue, got.peFlags}),
                (std::vector<int>{e.red, e.green, e.blue, 0}));
    }
    // A range running past the end fills in the entries it holds.
    PALETTEENTRY tail[10]{};
    EXPECT_EQ(GetSystemPaletteEntries(screen, 250, 10, tail), 0u);
    EXPECT_EQ(tail[5].peRed, 255);
    EXPECT_EQ(tail[6].peRed, 0);
    EXPECT_EQ(GetSystemPaletteEntries(screen, 256, 1, tail), 0u);
    ReleaseDC(nullptr, screen);
  }
}

}  // namespace
}  // namespace platform::gdi::test
