// A part drawn offscreen reaches a palette device through a DIB: on the
// emulated 8-bit display every pixel arrives in its colour, whatever order
// the target keeps its colours in, and the contexts keep their palettes.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/picture_dib_copy.h"
#include "platform/testing/display.h"

namespace movielib::imaging {
namespace {

constexpr int kWidth = 37;  // odd: rows of the 8-bit DIB are padded
constexpr int kHeight = 11;

class DibCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 8));
    HDC screen = GetDC(nullptr);
    offscreen_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap_, nullptr);
    previous_ = SelectObject(offscreen_, bitmap_);
  }
  void TearDown() override {
    SelectObject(offscreen_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(offscreen_);
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }

  // Random colours, each kept as the system palette's nearest.
  void PaintRandomly(unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) SetPixel(offscreen_, x, y, random() & 0xFFFFFF);
  }

  HDC offscreen_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A memory context over a DIB section of the depth; for 8 bits its colour
// table is the system palette's colours in reverse order: each pixel must
// arrive as its colour, not as its index.
struct Target {
  Target(int depth, int width, int height) {
    std::vector<std::uint8_t> bytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(bytes.data());
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(depth), BI_RGB,
                                       0, 0, 0, 0, 0};
    if (depth == 8) {
      PALETTEENTRY system[256] = {};
      HDC screen = GetDC(nullptr);
      GetSystemPaletteEntries(screen, 0, 256, system);
      ReleaseDC(nullptr, screen);
      for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = system[255 - i];
        info->bmiColors[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
      }
    }
    dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  ~Target() {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

TEST_F(DibCopyTest, EveryPixelArrivesInItsColourAtItsPlace) {
  for (const int depth : {8, 24}) {
    SCOPED_TRACE(depth);
    PaintRandomly(static_cast<unsigned>(depth));
    Target target(depth, kWidth + 10, kHeight + 6);
    ASSERT_EQ(GetDeviceCaps(target.dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE) << "a palette device";
    HGDIOBJ targetPalette = GetCurrentObject(target.dc, OBJ_PAL);
    HGDIOBJ offscreenPalette = GetCurrentObject(offscreen_, OBJ_PAL);

    ASSERT_EQ(CopyThroughDib(target.dc, offscreen_, bitmap_, 4, 3), 0);

    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) wrong += GetPixel(target.dc, x + 4, y + 3) != GetPixel(offscreen_, x, y);
    EXPECT_EQ(wrong, 0) << "of " << kWidth * kHeight;
    // Nothing around the copy.
    for (const POINT p : {POINT{3, 3}, POINT{4, 2}, POINT{kWidth + 4, 3}, POINT{4, kHeight + 3}})
      EXPECT_EQ(GetPixel(target.dc, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
    EXPECT_EQ(GetCurrentObject(target.dc, OBJ_PAL), targetPalette);
    EXPECT_EQ(GetCurrentObject(offscreen_, OBJ_PAL), offscreenPalette);
  }
}

TEST_F(DibCopyTest, WithoutASystemPaletteNoPaletteCanBeBuilt) {
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 16));
  Target target(24, kWidth, kHeight);
  EXPECT_EQ(CopyThroughDib(target.dc, offscreen_, bitmap_, 0, 0), -2034);
  EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(0, 0, 0));
}

}  // namespace
}  // namespace movielib::imaging
