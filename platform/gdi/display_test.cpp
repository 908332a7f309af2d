/*
 * Checks the emulated display from the program's side: device capabilities at each depth,
 * enumerating and switching modes, window DCs drawing into a window's own surface, and how 16-bit
 * pixels are laid out in 5-5-5 and 5-6-5. Most tests derive from DisplayModeTest and pick a mode
 * with UseDisplay. They then draw through the ordinary GDI calls and read the resulting words
 * straight from the Surface under LockGdi, so a wrong pixel format or row order shows up as a
 * wrong raw value rather than only as a wrong colour.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi/display.h"
#include "gdi/gdi_objects.h"
#include "gdi/gdi_test_support.h"
#include "gdi/window_surface.h"
#include "platform/testing/display.h"
#include "user/user_test_support.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::gdi::test {
namespace {

class DisplayTest : public DisplayModeTest {};

TEST_F(DisplayTest, DeviceCapsFollowTheMode) {
  const struct {
    int bits, width, height;
    int bitsPixel, sizePalette, numReserved;
    bool palette;
  } cases[] = {
      {8, 640, 480, 8, 256, 20, true},     {15, 640, 480, 16, 0, 0, false}, {16, 800, 600, 16, 0, 0, false},
      {24, 1024, 768, 24, 0, 0, false},    {32, 640, 480, 32, 0, 0, false}, {1, 640, 480, 1, 0, 0, false},
      {4, 640, 480, 4, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    UseDisplay(c.bits, c.width, c.height);
    const HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsPixel);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height);
    EXPECT_EQ(GetDeviceCaps(dc, SIZEPALETTE), c.sizePalette);
    EXPECT_EQ(GetDeviceCaps(dc, NUMRESERVED), c.numReserved);
    EXPECT_EQ((GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0, c.palette);
    EXPECT_TRUE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHDIB);
    // Pixels keep their colour at every depth.
    EXPECT_EQ(SetPixel(dc, c.width - 1, c.height - 1, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, c.width - 1, c.height - 1), RGB(255, 255, 255));
    // x equal to the width is one past the right edge, so it reads CLR_INVALID.
    EXPECT_EQ(GetPixel(dc, c.width, 0), CLR_INVALID);
    DeleteDC(dc);
  }
  // Only the "DISPLAY" driver name gives a DC.
  EXPECT_EQ(CreateDCA("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(DisplayTest, ModesAreEnumeratedChangedAndRecorded) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  // The fixture starts from 640×480 at 16 bits, which is what ENUM_CURRENT_SETTINGS reports.
  ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
  EXPECT_EQ(mode.dmBitsPerPel, 16u);
  EXPECT_EQ(mode.dmPelsWidth, 640u);
  int count = 0;
  bool sawEight = false;
  // Indices run from 0 until the call fails; 12 modes are offered, at least one of them 8-bit.
  while (EnumDisplaySettingsA(nullptr, static_cast<DWORD>(count), &mode)) {
    sawEight = sawEight || mode.dmBitsPerPel == 8;
    ++count;
  }
  EXPECT_EQ(count, 12);
  EXPECT_TRUE(sawEight);

  const struct {
    const char* name;
    DWORD width, height, bits, flags;
    LONG result;
    int bitsAfter;
  } cases[] = {
      {"test only", 800, 600, 8, CDS_TEST, DISP_CHANGE_SUCCESSFUL, 16},
      {"to 8 bits", 800, 600, 8, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, 8},
      {"odd size", 700, 500, 16, 0, DISP_CHANGE_BADMODE, 8},
      {"odd depth", 640, 480, 12, 0, DISP_CHANGE_BADMODE, 8},
      {"to 24 bits", 640, 480, 24, 0, DISP_CHANGE_SUCCESSFUL, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DEVMODEA wanted{};
    wanted.dmSize = sizeof wanted;
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    wanted.dmPelsWidth = c.width;
    wanted.dmPelsHeight = c.height;
    wanted.dmBitsPerPel = c.bits;
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, c.flags), c.result);
    const HDC dc = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), c.bitsAfter);
    ReleaseDC(nullptr, dc);
  }
  // Only the two real switches, to 8 and then to 24 bits, are recorded; the test-only and refused
  // calls add nothing.
  const auto& changes = platform::test_hooks::DisplayModeChanges();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].bitsPerPixel, 8);
  EXPECT_EQ(changes[1].bitsPerPixel, 24);
  // NULL goes back to the default mode.
  EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  // The test hook rejects a 7-bit depth just as ChangeDisplaySettingsA does.
  EXPECT_FALSE(platform::test_hooks::SetDisplayMode(640, 480, 7));
}

TEST_F(DisplayTest, WindowDcsDrawIntoTheWindowSurface) {
  user::test::ScopedClass windowClass("GdiSurfaceTest");
  user::test::ScopedWindow window(windowClass);
  ASSERT_NE(window.get(), nullptr);
  RECT client{};
  GetClientRect(window, &client);

  const HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), window.get());
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  const RECT area{2, 1, 4, 3};
  // The rectangle {2,1,4,3} excludes its right and bottom edges, so it covers x 2–3 and y 1–2.
  // Pixel (2,1) sits at index 1·width+2 of the row-major readback.
  FillRect(dc, &area, red);
  DeleteObject(red);
  EXPECT_EQ(ReleaseDC(window, dc), 1);

  WindowPixels pixels;
  ASSERT_TRUE(ReadWindowPixels(window, &pixels));
  EXPECT_EQ(pixels.width, client.right - client.left);
  EXPECT_EQ(pixels.height, client.bottom - client.top);
  EXPECT_EQ(pixels.rgb[1 * pixels.width + 2], 0xFF0000u);
  // Pixel (0,0) lies outside the fill and reads 0, the colour a new window's surface starts with.
  EXPECT_EQ(pixels.rgb[0], 0u);

  // Handing the DC back twice, or to the wrong window, fails.
  EXPECT_EQ(ReleaseDC(window, dc), 0);
  DestroyWindow(window);
  // Once the window is destroyed, neither a DC nor its pixels can be had.
  EXPECT_EQ(GetDC(window), nullptr);
  EXPECT_FALSE(ReadWindowPixels(window, &pixels));
}

TEST_F(DisplayTest, SixteenBitDisplayTakesFiveFiveFivePixelsUnchanged) {
  // The engine's 16-bit pictures are 5-5-5 DIBs; on a display of the same
  // layout they reach a window word for word.
  for (int bits : {15, 16}) {
    SCOPED_TRACE(bits);
    UseDisplay(bits);
    user::test::ScopedClass windowClass("GdiSurfaceTest");
    user::test::ScopedWindow window(windowClass);
    ASSERT_NE(window.get(), nullptr);
    const std::uint16_t words[4] = {0x7FFF, 0x0421, 0x3DEF, 0x7C1F};
    // A height of -1 makes a top-down DIB of one row of four 16-bit pixels.
    const DibInfo info = MakeDibInfo(4, -1, 16);
    const HDC dc = GetDC(window);
    // With equal source and destination sizes there is no stretching; the return value is the
    // number of scan lines drawn, here 1.
    ASSERT_EQ(StretchDIBits(dc, 3, 2, 4, 1, 0, 0, 4, 1, words, info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
    ReleaseDC(window, dc);
    auto lock = LockGdi();
    const Surface* surface = WindowSurface(window);
    ASSERT_NE(surface, nullptr);
    // Each surface word must equal the input word, which shows the 5-5-5 data went in without any
    // colour conversion.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(surface->Get(3 + i, 2), words[i]) << i;
  }
}

// Full-width copies between a window and pictures of either row order land
// every row where a row-by-row copy would; a clip still holds, and what a
// window shows reads back unchanged.
TEST_F(DisplayTest, WholeWidthCopiesReachAWindowRowForRow) {
  UseDisplay(16);
  user::test::ScopedClass windowClass("GdiSurfaceTest");
  user::test::ScopedWindow window(windowClass);
  ASSERT_NE(window.get(), nullptr);
  RECT client{};
  GetClientRect(window, &client);
  // A client rectangle starts at (0,0), so its right and bottom are its width and height.
  const int width = client.right, height = client.bottom;
  // More than 12 rows are needed so that the band cases, such as rows 5–11, fit inside the window.
  ASSERT_GT(height, 12);
  const struct {
    const char* name;
    bool topDown;
    int destY, sourceY, rows;
    RECT excluded;  // empty: no clip
  } cases[] = {
      {"bottom-up picture, whole window", false, 0, 0, height, {}},
      {"top-down picture, whole window", true, 0, 0, height, {}},
      {"a band moved down", false, 5, 2, 7, {}},
      {"a band past the picture's end", true, height - 4, height - 2, 4, {}},
      {"around a hole", false, 0, 0, height, {3, 4, 50, 9}},
      {"around whole rows", true, 0, 0, height, {0, 2, width, 6}},
  };
  // Gives each pixel a distinct value masked to 15 bits so it is a valid 5-5-5 word; for example,
  // (2,1) gives 131 + 2 + 1 = 134.
  const auto value = [](int x, int y) { return static_cast<std::uint32_t>((y * 131 + x + 1) & 0x7FFF); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibDc picture(width, height, 16, false, c.topDown);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) picture.SetRaw(x, y, value(x, y));
    }
    {
      auto lock = LockGdi();
      Surface* surface = WindowSurface(window);
      ASSERT_NE(surface, nullptr);
      for (int y = 0; y < height; ++y) {
        // 0x1111 marks untouched pixels, so any row copied to the wrong place shows up.
        for (int x = 0; x < width; ++x) surface->Put(x, y, 0x1111);
      }
    }
    const HDC dc = GetDC(window);
    // An all-zero rectangle in the table means no clip.
    if (c.excluded.right > c.excluded.left) {
      ExcludeClipRect(dc, c.excluded.left, c.excluded.top, c.excluded.right, c.excluded.bottom);
    }
    ASSERT_TRUE(BitBlt(dc, 0, c.destY, width, c.rows, picture.dc(), 0, c.sourceY, SRCCOPY));
    ReleaseDC(window, dc);
    {
      auto lock = LockGdi();
      const Surface* surface = WindowSurface(window);
      ASSERT_NE(surface, nullptr);
      for (int y = 0; y < height; ++y) {
        // This maps a destination row to its source row. In the case "past the picture's end"
        // (destY = h−4, sourceY = h−2, 4 rows), rows h−4 and h−3 take source rows h−2 and h−1.
        // Rows h−2 and h−1 would need source rows h and h+1, which do not exist, so they keep
        // 0x1111.
        const int from = c.sourceY + (y - c.destY);
        for (int x = 0; x < width; ++x) {
          const RECT& hole = c.excluded;
          const bool inHole = x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
          const bool copied = y >= c.destY && y < c.destY + c.rows && from < height && !inHole;
          ASSERT_EQ(surface->Get(x, y), copied ? value(x, from) : 0x1111u) << x << "," << y;
        }
      }
    }
    // Back out into pictures of both orders.
    for (const bool topDown : {false, true}) {
      // Copying the window back into a picture of either row order must reproduce the surface word
      // for word.
      DibDc back(width, height, 16, false, topDown);
      const HDC source = GetDC(window);
      ASSERT_TRUE(BitBlt(back.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY));
      ReleaseDC(window, source);
      auto lock = LockGdi();
      const Surface* surface = WindowSurface(window);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) ASSERT_EQ(back.Raw(x, y), surface->Get(x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(DisplayTest, SixteenBitDisplayCanBeLaidOutFiveSixFive) {
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode565(640, 480));
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  // Pure green and a red that 5-5-5 would store differently.
  SetPixel(screen, 0, 0, RGB(0, 0xFF, 0));
  // RGB(0x80,0,0) reduces to the 5-bit red value 16. In 5-6-5 red occupies bits 11–15, giving
  // 16<<11 = 0x8000; in 5-5-5 it would be 16<<10 = 0x4000.
  SetPixel(screen, 1, 0, RGB(0x80, 0, 0));
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 1);
  ReleaseDC(nullptr, screen);
  {
    auto lock = LockGdi();
    // Pure green fills all six green bits of 5-6-5, which gives 0x07E0.
    EXPECT_EQ(ScreenSurface().Get(0, 0), 0x07E0u);
    EXPECT_EQ(ScreenSurface().Get(1, 0), 0x8000u);
    // A bitmap compatible with the screen takes its 5-6-5 layout too.
    EXPECT_EQ(FindBitmap(bitmap)->surface.greenMask, 0x07E0u);
  }
  DeleteObject(bitmap);
  // Back to 16 bits by the usual call is 5-5-5 again, and a change.
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 16));
  // The switch to 5-6-5 and the return to 5-5-5 both count as changes, although width, height and
  // bit count are the same.
  EXPECT_EQ(platform::test_hooks::DisplayModeChanges().size(), 2u);
  auto lock = LockGdi();
  // 0x03E0 is the five-bit green mask of 5-5-5.
  EXPECT_EQ(ScreenSurface().greenMask, 0x03E0u);
}

TEST(SysColours, ReadAndChange) {
  const COLORREF original = GetSysColor(COLOR_BTNFACE);
  EXPECT_EQ(original, RGB(192, 192, 192));
  const INT index = COLOR_BTNFACE;
  const COLORREF changed = RGB(1, 2, 3);
  ASSERT_TRUE(SetSysColors(1, &index, &changed));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), changed);
  const INT bad = 99;
  EXPECT_FALSE(SetSysColors(1, &bad, &changed));
  // The original colour is put back so later tests see the default button face; index 99 was
  // refused and reads back 0.
  SetSysColors(1, &index, &original);
  EXPECT_EQ(GetSysColor(99), 0u);
}

}  // namespace
}  // namespace platform::gdi::test
