// Presentation: frames equal the backing surfaces, scaled into the desktop
// window, and a window is presented again exactly when something in its
// frame changed.
#include <gtest/gtest.h>

#include <functional>

#include "desktop/desktop_test_support.h"
#include "gdi/window_surface.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "win/gdi.h"
#include "win/kernel.h"

namespace platform::desktop::test {
namespace {

using platform::test_hooks::PresentedFrame;

// Every test draws into window_ and reads back what the desktop driver was last given for it,
// through the test hooks.
class PresentTest : public DesktopTest {
 protected:
  // The base teardown runs first; then the display goes back to 640 x 480 at 16 bits and the
  // recorded mode changes are cleared, so a depth set by PresentInModeTest does not carry into the
  // next test.
  void TearDown() override {
    DesktopTest::TearDown();
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
  }

  // Colour bands, a gradient row and single pixels: enough variety that a
  // wrong channel order, palette or row order shows.
  void DrawPicture() {
    // The picture is 320 pixels wide: five bands of 64 each.
    HDC dc = GetDC(window_);
    const COLORREF bands[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0), RGB(128, 64, 32)};
    for (int i = 0; i < 5; ++i) {
      const RECT band{i * 64, 0, i * 64 + 64, 150};
      HBRUSH brush = CreateSolidBrush(bands[i]);
      FillRect(dc, &band, brush);
      DeleteObject(brush);
    }
    // x % 256 wraps the red and green ramps after x = 255, so columns 256 to 319 repeat the start
    // of the ramp.
    for (int x = 0; x < 320; ++x) SetPixel(dc, x, 160, RGB(x % 256, 255 - x % 256, 128));
    // Single pixels at both ends of row 199 show a frame whose rows are upside down or whose
    // channels are swapped.
    SetPixel(dc, 0, 199, RGB(255, 255, 255));
    SetPixel(dc, 319, 199, RGB(10, 200, 90));
    ReleaseDC(window_, dc);
  }

  // The frame is compared with the surface only after their sizes match, so indexing surface.rgb
  // by the frame's index stays in range; this needs a desktop window the surface's size, with no
  // scaling.
  void ExpectFrameEqualsSurface() {
    platform::gdi::WindowPixels surface;
    ASSERT_TRUE(platform::gdi::ReadWindowPixels(window_, &surface));
    PresentedFrame frame;
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    ASSERT_EQ(frame.width, surface.width);
    ASSERT_EQ(frame.height, surface.height);
    int differing = 0;
    // Mismatches are counted rather than stopped at, so a failure reports how many pixels are
    // wrong.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) differing += frame.pixels[i] != surface.rgb[i];
    EXPECT_EQ(differing, 0);
  }
};

class PresentInModeTest : public PresentTest, public ::testing::WithParamInterface<int> {};

TEST_P(PresentInModeTest, PresentedFrameEqualsTheBackingSurface) {
  // Depth 8 makes the surface indexed, so its colours come through the palette.
  ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, GetParam()));
  DrawPicture();
  TakeMessages();  // the next look at the queue presents what changed
  ExpectFrameEqualsSurface();
}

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
  // Shown green all over first: the bars of the next frame must not keep
  // any of it.
  TakeMessages();
  // The desktop made the window 640 x 300: 480 x 300 of picture, centred.
  platform::test_hooks::ScriptDesktopResize(window_, 640, 300);
  // The frame is 320 x 200 scaled into 640 x 300: 320 * 300 / 200 = 480 wide at full height, which
  // fits, so x = (640 - 480) / 2 = 80 and the picture fills columns 80 to 559.
  TakeMessages();
  PresentedFrame frame;
  ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 300);
  // Pixels are row-major with a stride of 640, in 0x00RRGGBB, so pure green is 0x00FF00 and a bar
  // is 0.
  auto at = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * 640 + x]; };
  // The checks pair the last bar column with the first picture column on each side, so a one-pixel
  // shift in either direction fails.
  EXPECT_EQ(at(79, 150), 0u);
  EXPECT_EQ(at(80, 0), 0x00FF00u);
  EXPECT_EQ(at(559, 299), 0x00FF00u);
  EXPECT_EQ(at(560, 150), 0u);
}

TEST_F(PresentTest, HiddenWindowIsNotPresented) {
  // WS_POPUP without WS_VISIBLE leaves the window hidden, and PresentWindow returns before looking
  // at its surface.
  ScopedWindow hidden(
      CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr));
  HDC dc = GetDC(hidden);
  PatBlt(dc, 0, 0, 30, 20, WHITENESS);
  ReleaseDC(hidden, dc);
  TakeMessages();
  PresentedFrame frame;
  EXPECT_FALSE(platform::test_hooks::LastPresentedFrame(hidden, &frame));
}

// The frame number after the next look at the queue.
std::uint64_t FrameNumberAfterLook(HWND window) {
  DesktopTest::TakeMessages();
  PresentedFrame frame;
  // 0 means nothing has been presented for the window yet, so a positive result shows that a frame
  // exists.
  return platform::test_hooks::LastPresentedFrame(window, &frame) ? frame.number : 0;
}

TEST_F(PresentTest, UnchangedWindowIsNotPresentedAgain) {
  DrawPicture();
  const std::uint64_t first = FrameNumberAfterLook(window_);
  ASSERT_GT(first, 0u);
  // A second look with no drawing in between must find the frame unchanged and present nothing.
  EXPECT_EQ(FrameNumberAfterLook(window_), first);
  // Reading pixels is no change.
  HDC dc = GetDC(window_);
  GetPixel(dc, 1, 1);
  ReleaseDC(window_, dc);
  EXPECT_EQ(FrameNumberAfterLook(window_), first);
}

TEST_F(PresentTest, EveryWayOfDrawingPresentsAgain) {
  ScopedWindow child(
      CreateWindowExA(0, class_.name(), "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, window_, nullptr, nullptr, nullptr));
  HDC memory = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  // An 8 x 8 bitmap compatible with the screen, used as the BitBlt source; the memory DC's
  // previous bitmap is put back before the bitmap is deleted.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  const std::uint32_t dibPixel = 0x00FF00FF;
  BITMAPINFO info{};
  // A 1 x 1, 32-bit BI_RGB DIB whose single pixel is dibPixel.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  struct Case {
    const char* what;
    HWND into;
    std::function<void(HDC)> draw;
  } const cases[] = {
      {"SetPixel", window_, [](HDC dc) { SetPixel(dc, 3, 3, RGB(1, 2, 3)); }},
      {"PatBlt", window_, [](HDC dc) { PatBlt(dc, 0, 0, 5, 5, BLACKNESS); }},
      {"BitBlt", window_, [&](HDC dc) { BitBlt(dc, 0, 0, 8, 8, memory, 0, 0, SRCCOPY); }},
      {"StretchDIBits", window_,
       [&](HDC dc) { StretchDIBits(dc, 0, 0, 1, 1, 0, 0, 1, 1, &dibPixel, &info, DIB_RGB_COLORS, SRCCOPY); }},
      {"FillRect", window_,
       [](HDC dc) {
         const RECT r{0, 0, 4, 4};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       }},
      {"LineTo", window_, [](HDC dc) { LineTo(dc, 30, 30); }},
      {"TextOutA", window_, [](HDC dc) { TextOutA(dc, 0, 0, "x", 1); }},
      {"a child's DC", child, [](HDC dc) { PatBlt(dc, 0, 0, 5, 5, WHITENESS); }},
  };
  // before is read after a look, so the previous case's drawing is already presented and each case
  // must add exactly one frame.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = FrameNumberAfterLook(window_);
    // The child case draws only into the child, yet the top-level window's frame number must rise:
    // the child's surface is a layer of that frame.
    HDC dc = GetDC(c.into);
    c.draw(dc);
    ReleaseDC(c.into, dc);
    EXPECT_EQ(FrameNumberAfterLook(window_), before + 1);
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// A program that keeps its window's DC, draws and then waits without looking
// at its messages is seen meanwhile, as on a real screen; GdiFlush shows at
// once.
TEST_F(PresentTest, DrawingThroughAKeptDcIsShownWhenTheThreadWaitsOrFlushes) {
  HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE set = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  struct Case {
    const char* what;
    std::function<void()> wait;
  } const cases[] = {
      {"a wait that times out", [&] { WaitForSingleObject(never, 0); }},
      {"a wait already satisfied", [&] { WaitForSingleObject(set, INFINITE); }},
      {"Sleep", [] { Sleep(0); }},
      {"GdiFlush", [] { GdiFlush(); }},
  };
  // The DC is kept for the whole loop and the waits do not go through the message queue, so only
  // the waits and GdiFlush can present.
  HDC kept = GetDC(window_);
  int shade = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = FrameNumberAfterLook(window_);
    // shade steps 40, 80, 120, 160, so each case fills the area with a colour unlike the one
    // before.
    shade += 40;
    const RECT area{0, 0, 100, 100};
    HBRUSH brush = CreateSolidBrush(RGB(shade, 255 - shade, 90));
    FillRect(kept, &area, brush);
    DeleteObject(brush);
    // never is unsignalled with a zero timeout and set is already signalled, so neither wait
    // blocks the test.
    c.wait();
    PresentedFrame frame;
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    EXPECT_EQ(frame.number, before + 1);
    ExpectFrameEqualsSurface();
    // The second wait follows no drawing, so the frame number must stay where the first wait left
    // it.
    c.wait();
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    EXPECT_EQ(frame.number, before + 1) << "nothing new, nothing presented";
  }
  ReleaseDC(window_, kept);
  CloseHandle(never);
  CloseHandle(set);
}

TEST_F(PresentTest, MovingAChildOrResizingTheDesktopWindowPresentsAgain) {
  ScopedWindow child(
      CreateWindowExA(0, class_.name(), "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 40, window_, nullptr, nullptr, nullptr));
  const std::uint64_t before = FrameNumberAfterLook(window_);
  // Repaint is FALSE, so no pixel is drawn; only the child layer's place changes.
  MoveWindow(child, 20, 10, 50, 40, FALSE);
  EXPECT_EQ(FrameNumberAfterLook(window_), before + 1);
  // The desktop size changes while no layer does, which is the second new frame.
  platform::test_hooks::ScriptDesktopResize(window_, 400, 300);
  EXPECT_EQ(FrameNumberAfterLook(window_), before + 2);
}

}  // namespace
}  // namespace platform::desktop::test
