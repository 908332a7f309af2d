/*
 * Tests that presenting copies a window's backing surface to its desktop window pixel for pixel.
 * Parameterised tests run across display depths, and single tests cover EndPaint, letterboxed
 * scaling and hidden windows. Each check reads the frame that was read back from the desktop
 * surface and compares it with the window's pixels or with known colours.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "backend/desktop_test_fixture.h"
#include "gdi/window_surface.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "win/gdi.h"

namespace platform::backend::test {
namespace {

using platform::testing::PresentedFrame;

class PresentTest : public DesktopTest {
 protected:
  void TearDown() override {
    DesktopTest::TearDown();
    // Parameterised tests change the display depth, so each test ends back in 640 x 480 at 16
    // bits.
    platform::testing::SetDisplayMode(640, 480, 16);
    platform::testing::ClearDisplayModeChanges();
  }

  // Colour bands, a gradient row and single pixels: enough variety that a
  // wrong channel order, palette or row order shows.
  void DrawPicture() {
    HDC dc = GetDC(window_);
    const COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(128, 64, 32)};
    // Five 64-pixel bands cover x 0 to 319 over rows 0 to 149.
    for (int i = 0; i < 5; ++i) {
      const RECT band{i * 64, 0, i * 64 + 64, 150};
      HBRUSH brush = CreateSolidBrush(bands[i]);
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    // The red ramp wraps at x = 256, so both ends of the byte range appear.
    for (int x = 0; x < 320; ++x) SetPixel(dc, x, 160, RGB(x % 256, 255 - x % 256, 128));
    SetPixel(dc, 0, 199, RGB(255, 255, 255));
    SetPixel(dc, 319, 199, RGB(10, 200, 90));
    ReleaseDC(window_, dc);
  }

  void ExpectFrameEqualsSurface() {
    platform::gdi::WindowPixels surface;
    ASSERT_TRUE(platform::gdi::ReadWindowPixels(window_, &surface));
    PresentedFrame frame;
    ASSERT_TRUE(platform::testing::LastPresentedFrame(window_, &frame));
    ASSERT_EQ(frame.width, surface.width);
    ASSERT_EQ(frame.height, surface.height);
    int differing = 0;
    // Counts every mismatch instead of stopping at the first one.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) differing += frame.pixels[i] != surface.rgb[i];
    EXPECT_EQ(differing, 0);
  }
};

class PresentInModeTest : public PresentTest, public ::testing::WithParamInterface<int> {};

TEST_P(PresentInModeTest, PresentedFrameEqualsTheBackingSurface) {
  ASSERT_TRUE(platform::testing::SetDisplayMode(640, 480, GetParam()));
  DrawPicture();
  TakeMessages();  // the next look at the queue presents what changed
  ExpectFrameEqualsSurface();
}

// Covers an indexed depth, two packed 16-bit layouts and two true-colour depths.
INSTANTIATE_TEST_SUITE_P(DisplayDepths, PresentInModeTest, ::testing::Values(8, 15, 16, 24, 32));

TEST_F(PresentTest, EndPaintPresentsAtOnce) {
  DrawPicture();
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);  // the default WM_PAINT handling ends with EndPaint
  ExpectFrameEqualsSurface();
}

TEST_F(PresentTest, PictureIsScaledIntoALargerDesktopWindowWithBars) {
  HDC dc = GetDC(window_);
  const RECT all{0, 0, 320, 200};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(window_, dc);
  // The desktop made the window 640 x 300: 480 x 300 of picture, centred.
  SDL_SetWindowSize(SDL_GetWindowFromID(desktopId_), 640, 300);
  TakeMessages();
  PresentedFrame frame;
  ASSERT_TRUE(platform::testing::LastPresentedFrame(window_, &frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 300);
  auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x]; };
  // Column 79 is the last of the left bar and column 80 the first of the 480-wide picture; 559 =
  // 80 + 480 - 1 is its last column.
  EXPECT_EQ(at(79, 150), 0u);
  EXPECT_EQ(at(80, 0), 0x00FF00u);
  EXPECT_EQ(at(559, 299), 0x00FF00u);
  EXPECT_EQ(at(560, 150), 0u);
}

TEST_F(PresentTest, HiddenWindowIsNotPresented) {
  // Created without WS_VISIBLE, so it never gets a desktop window and PresentWindow returns before
  // making any entry.
  ScopedWindow hidden(CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr,
                                      nullptr));
  HDC dc = GetDC(hidden);
  PatBlt(dc, 0, 0, 30, 20, WHITENESS);
  ReleaseDC(hidden, dc);
  TakeMessages();
  PresentedFrame frame;
  EXPECT_FALSE(platform::testing::LastPresentedFrame(hidden, &frame));
}

}  // namespace
}  // namespace platform::backend::test
