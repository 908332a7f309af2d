/*
 * Tests the painting layer through the public Win32 calls against one visible 100x80 popup window
 * whose class has a red background brush. Each test reads the update region with GetUpdateRgn or
 * GetUpdateRect, drives the queue with Pump, and checks what reached the window through the shared
 * log. PaintingProcedure writes that log, and gLog.onPaint decides how it answers WM_PAINT. SetUp
 * validates the window and drains the queue before resetting the log, so every test starts with an
 * empty update region and an empty log.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "user/user_test_support.h"
#include "win/gdi.h"

namespace platform::user::test {
namespace {

// What the test window does with WM_PAINT.
enum class OnPaint { kDefault, kIgnore, kFillBlack };

// The window procedure gets no pointer to the fixture, so it reports through this one global
// record, which SetUp replaces each time.
struct PaintLog {
  OnPaint onPaint = OnPaint::kDefault;
  std::vector<UINT> seen;  // WM_PAINT and WM_ERASEBKGND, as they come
  PAINTSTRUCT lastPaint{};
};
PaintLog gLog;

LRESULT PaintingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT || message == WM_ERASEBKGND) gLog.seen.push_back(message);
  // Returning without BeginPaint leaves the update region as it was, so the queue keeps producing
  // WM_PAINT; the repeat test relies on this.
  if (message == WM_PAINT && gLog.onPaint == OnPaint::kIgnore) return 0;
  if (message == WM_PAINT && gLog.onPaint == OnPaint::kFillBlack) {
    PAINTSTRUCT paint;
    EXPECT_NE(BeginPaint(window, &paint), nullptr);
    // The rectangle reaches far past the 100x80 window, so only the clipping that BeginPaint sets
    // up can limit the fill; the pixel probes check that limit.
    const RECT everything{-1000, -1000, 1000, 1000};
    FillRect(paint.hdc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(window, &paint);
    // Copied after EndPaint so the tests can read rcPaint and fErase as BeginPaint filled them in.
    gLog.lastPaint = paint;
    return 0;
  }
  // Default handling validates the window, and as the erase test shows, sends WM_ERASEBKGND, which
  // fills with the class brush.
  return DefWindowProcA(window, message, wParam, lParam);
}

// Registers a window class that uses PaintingProcedure and the given background brush, and
// unregisters it on destruction; a null brush gives a class that erases nothing.
class BrushClass {
 public:
  BrushClass(const char* name, HBRUSH background) : name_(name) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PaintingProcedure;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
  }
  ~BrushClass() { UnregisterClassA(name_, nullptr); }
  BrushClass(const BrushClass&) = delete;
  BrushClass& operator=(const BrushClass&) = delete;
  const char* name() const { return name_; }

 private:
  const char* name_;
};

// Builds a region as the union of the rectangles, starting from an empty one, so an empty list
// gives an empty region; each part is deleted once merged.
HRGN RegionOf(std::initializer_list<RECT> rects) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& rect : rects) {
    HRGN part = CreateRectRgnIndirect(&rect);
    CombineRgn(region, region, part, RGN_OR);
    DeleteObject(part);
  }
  return region;
}

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window shown at creation gets its whole client area invalidated, as the last test shows,
    // so it is validated and the queue drained before the log is reset.
    ASSERT_NE(window_.get(), nullptr);
    ValidateRect(window_, nullptr);
    DrainQueue();
    gLog = PaintLog{};
  }
  void TearDown() override {
    DrainQueue();
    DeleteObject(redBrush_);
  }

  // True when the window's update region is exactly the rectangles.
  ::testing::AssertionResult UpdateIs(HWND window, std::initializer_list<RECT> rects) {
    HRGN expected = RegionOf(rects);
    HRGN actual = CreateRectRgn(0, 0, 0, 0);
    // FALSE asks for the region only, with no WM_ERASEBKGND; ERROR counts as a mismatch.
    const int kind = GetUpdateRgn(window, actual, FALSE);
    const bool same = kind != ERROR && EqualRgn(expected, actual);
    RECT box{};
    // The bounding box goes into the failure message only, to show what the region actually held.
    GetRgnBox(actual, &box);
    DeleteObject(expected);
    DeleteObject(actual);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "update box " << box.left << "," << box.top << "," << box.right << ","
                                         << box.bottom;
  }

  // Retrieves and dispatches what the queue gives, up to a bound, and
  // lists the messages.
  static std::vector<UINT> Pump(int bound = 10) {
    std::vector<UINT> messages;
    MSG msg;
    // The bound matters because a window that ignores WM_PAINT keeps receiving it, and without a
    // bound this loop would never end.
    for (int i = 0; i < bound && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
      messages.push_back(msg.message);
      DispatchMessageA(&msg);
    }
    return messages;
  }

  static COLORREF PixelAt(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
  }

  static void FillWindow(HWND window, int stockBrush) {
    HDC dc = GetDC(window);
    // Matches the fixture window's 100x80 client area.
    const RECT all{0, 0, 100, 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(stockBrush)));
    ReleaseDC(window, dc);
  }

  // Members are built in declaration order, so the brush exists before the class that uses it is
  // registered, and the window is destroyed before either class is unregistered.
  HBRUSH redBrush_ = CreateSolidBrush(RGB(255, 0, 0));
  BrushClass class_{"PaintTest", redBrush_};
  BrushClass bare_{"PaintTestBare", nullptr};
  ScopedWindow window_{CreateWindowExA(0, class_.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr,
                                       nullptr, nullptr, nullptr)};
};

TEST_F(PaintTest, InvalidatingAndValidatingCombineAreas) {
  EXPECT_TRUE(UpdateIs(window_, {}));
  RECT box{1, 1, 1, 1};
  // With nothing to update, the call returns FALSE and zeroes the rectangle it was given.
  EXPECT_FALSE(GetUpdateRect(window_, &box, FALSE));
  EXPECT_EQ(box.right, 0);

  const RECT a{10, 10, 30, 30};
  const RECT b{20, 20, 50, 40};
  InvalidateRect(window_, &a, FALSE);
  InvalidateRect(window_, &b, FALSE);
  // Invalidations add up: the region becomes the union of a and b, with bounding box 10,10 to
  // 50,40.
  EXPECT_TRUE(UpdateIs(window_, {a, b}));
  EXPECT_TRUE(GetUpdateRect(window_, &box, FALSE));
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.bottom, 40);

  const RECT middle{15, 15, 45, 25};
  ValidateRect(window_, &middle);
  // Taking out 15,15 to 45,25 leaves these bands. From y 10 to 15, x runs from 10 to 30. From y 15
  // to 25, two strips remain: x 10 to 15 (from a) and x 45 to 50 (from b). From y 25 to 30, x runs
  // from 10 to 50. From y 30 to 40, only b remains.
  EXPECT_TRUE(UpdateIs(window_, {{10, 10, 30, 15}, {10, 15, 15, 25}, {45, 20, 50, 25}, {10, 25, 50, 30},
                                 {20, 30, 50, 40}}));

  HRGN rest = RegionOf({{0, 0, 100, 80}});
  ValidateRgn(window_, rest);
  EXPECT_TRUE(UpdateIs(window_, {}));
  DeleteObject(rest);

  // Outside the client area nothing is invalid; a NULL rect is all of it.
  const RECT beyond{90, 70, 200, 200};
  InvalidateRect(window_, &beyond, FALSE);
  // 90,70 to 200,200 is clipped to the client area, leaving 90,70 to 100,80.
  EXPECT_TRUE(UpdateIs(window_, {{90, 70, 100, 80}}));
  InvalidateRgn(window_, nullptr, FALSE);
  EXPECT_TRUE(UpdateIs(window_, {{0, 0, 100, 80}}));
  ValidateRect(window_, nullptr);
  EXPECT_TRUE(UpdateIs(window_, {}));
}

TEST_F(PaintTest, BadHandlesFail) {
  // The region is deleted at once, so its handle is invalid by the time the calls use it.
  HRGN region = CreateRectRgn(0, 0, 5, 5);
  DeleteObject(region);
  EXPECT_FALSE(InvalidateRgn(window_, region, FALSE));
  EXPECT_EQ(GetUpdateRgn(window_, region, FALSE), ERROR);
  HWND gone = CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_FALSE(InvalidateRect(gone, nullptr, FALSE));
  EXPECT_FALSE(UpdateWindow(gone));
  PAINTSTRUCT paint;
  EXPECT_EQ(BeginPaint(gone, &paint), nullptr);
}

TEST_F(PaintTest, PaintComesOnceAfterPostedMessagesAndBeforeTimers) {
  ManualClock clock;
  SetTimer(window_, 1, 10, nullptr);
  // Twenty ticks pass a 10-tick period, so the timer is due before the queue is pumped.
  clock.Advance(20);
  PostMessageA(window_, WM_USER, 0, 0);
  InvalidateRect(window_, nullptr, FALSE);
  // The order shows WM_PAINT coming after the posted message and before the due timer, and only
  // once.
  EXPECT_EQ(Pump(), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
  // The default handling validated it: no second WM_PAINT.
  clock.Advance(20);
  EXPECT_EQ(Pump(), (std::vector<UINT>{WM_TIMER}));
  KillTimer(window_, 1);
}

TEST_F(PaintTest, PaintRepeatsUntilValidatedAndHonoursFilters) {
  gLog.onPaint = OnPaint::kIgnore;
  InvalidateRect(window_, nullptr, FALSE);
  // The procedure ignores WM_PAINT, so the message repeats until the bound of 3 stops the pump.
  EXPECT_EQ(Pump(3), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_PAINT}));

  MSG msg;
  // A filter range that excludes WM_PAINT does not return it, and neither does the -1 window
  // filter.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, window_, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window_.get());

  // A hidden window is not painted until shown again.
  ShowWindow(window_, SW_HIDE);
  // Hiding the window keeps it from being painted, even though its update region is still not
  // empty.
  EXPECT_EQ(Pump(), std::vector<UINT>{});
  ValidateRect(window_, nullptr);
  ShowWindow(window_, SW_SHOW);
  // Showing the window invalidates its whole client area again, even after the ValidateRect above.
  EXPECT_TRUE(UpdateIs(window_, {{0, 0, 100, 80}}));
  ValidateRect(window_, nullptr);
}

TEST_F(PaintTest, BeginPaintClipsToTheUpdateRegionAndValidatesIt) {
  FillWindow(window_, WHITE_BRUSH);
  gLog.onPaint = OnPaint::kFillBlack;
  const RECT a{10, 10, 30, 30};
  const RECT b{60, 50, 70, 60};
  InvalidateRect(window_, &a, FALSE);
  InvalidateRect(window_, &b, FALSE);
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});

  // rcPaint is the bounding box of both areas: 10,10 to 70,60.
  EXPECT_EQ(gLog.lastPaint.rcPaint.left, 10);
  EXPECT_EQ(gLog.lastPaint.rcPaint.bottom, 60);
  // Both invalidations passed FALSE, so no erase is pending.
  EXPECT_FALSE(gLog.lastPaint.fErase);
  EXPECT_TRUE(UpdateIs(window_, {}));
  struct Probe {
    int x, y;
    COLORREF expected;
  };
  // Right and bottom edges are exclusive: 29,29 lies inside a and 30,30 lies outside it; 69,49 is
  // the row just above b; 45,20 and 5,5 lie in neither area.
  const Probe probes[] = {{10, 10, RGB(0, 0, 0)},       {29, 29, RGB(0, 0, 0)},      {65, 55, RGB(0, 0, 0)},
                          {30, 30, RGB(255, 255, 255)}, {45, 20, RGB(255, 255, 255)}, {5, 5, RGB(255, 255, 255)},
                          {69, 49, RGB(255, 255, 255)}};
  for (const Probe& probe : probes) {
    EXPECT_EQ(PixelAt(window_, probe.x, probe.y), probe.expected) << probe.x << "," << probe.y;
  }
}

TEST_F(PaintTest, ErasingUsesTheClassBrushOrLeavesItToThePainter) {
  FillWindow(window_, WHITE_BRUSH);
  gLog.onPaint = OnPaint::kDefault;
  const RECT area{0, 0, 20, 20};
  InvalidateRect(window_, &area, TRUE);
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  // DefWindowProc's handling sends WM_ERASEBKGND after the WM_PAINT is logged.
  EXPECT_EQ(gLog.seen, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  // The red class brush covered only the 20x20 area; 20,20 lies just outside it and stays white.
  EXPECT_EQ(PixelAt(window_, 19, 19), RGB(255, 0, 0));
  EXPECT_EQ(PixelAt(window_, 20, 20), RGB(255, 255, 255));

  // Without a class brush nothing is erased and the painter is told.
  ScopedWindow bare(CreateWindowExA(0, bare_.name(), "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr,
                                    nullptr, nullptr));
  ValidateRect(bare, nullptr);
  gLog.onPaint = OnPaint::kFillBlack;
  InvalidateRect(bare, nullptr, TRUE);
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  // The class has no background brush, so nothing erased the window and fErase tells the painter
  // to do it.
  EXPECT_TRUE(gLog.lastPaint.fErase);

  // GetUpdateRect erases at once when asked; the erase is then done.
  gLog.seen.clear();
  InvalidateRect(window_, &area, TRUE);
  RECT box;
  // Passing TRUE sends WM_ERASEBKGND at once, and the later WM_PAINT then reports no erase
  // pending.
  EXPECT_TRUE(GetUpdateRect(window_, &box, TRUE));
  EXPECT_EQ(gLog.seen, std::vector<UINT>{WM_ERASEBKGND});
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  EXPECT_FALSE(gLog.lastPaint.fErase);
}

TEST_F(PaintTest, UpdateWindowAndRedrawWindowPaintAtOnce) {
  // UpdateWindow returns TRUE even with nothing to update, and then sends nothing.
  EXPECT_TRUE(UpdateWindow(window_));
  EXPECT_TRUE(gLog.seen.empty());
  InvalidateRect(window_, nullptr, FALSE);
  EXPECT_TRUE(UpdateWindow(window_));
  EXPECT_EQ(gLog.seen, std::vector<UINT>{WM_PAINT});
  EXPECT_TRUE(UpdateIs(window_, {}));

  gLog.seen.clear();
  const RECT area{0, 0, 10, 10};
  EXPECT_TRUE(RedrawWindow(window_, &area, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
  EXPECT_EQ(gLog.seen, std::vector<UINT>{WM_PAINT});

  // An internal paint gives WM_PAINT with nothing to update, once.
  gLog.seen.clear();
  // RDW_INTERNALPAINT leaves the update region empty but still yields one WM_PAINT; the default
  // handling then clears the request, so the second pump gets nothing.
  RedrawWindow(window_, nullptr, nullptr, RDW_INTERNALPAINT);
  EXPECT_TRUE(UpdateIs(window_, {}));
  EXPECT_EQ(Pump(), std::vector<UINT>{WM_PAINT});
  EXPECT_EQ(Pump(), std::vector<UINT>{});
}

TEST_F(PaintTest, RedrawWindowReachesChildrenOnlyWhenAsked) {
  ScopedWindow child(CreateWindowExA(0, class_.name(), "", WS_CHILD | WS_VISIBLE, 20, 10, 40, 30, window_, nullptr,
                                     nullptr, nullptr));
  ValidateRect(child, nullptr);
  ValidateRect(window_, nullptr);
  const RECT area{0, 0, 30, 20};
  // Without RDW_ALLCHILDREN the child, which lies under the area, is left alone.
  RedrawWindow(window_, &area, nullptr, RDW_INVALIDATE);
  EXPECT_TRUE(UpdateIs(child, {}));
  RedrawWindow(window_, &area, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  // The child sits at 20,10 in the parent, so the parent's 0,0 to 30,20 overlaps it at parent
  // 20..30 by 10..20, which is 0,0 to 10,10 in the child.
  EXPECT_TRUE(UpdateIs(child, {{0, 0, 10, 10}}));
  RedrawWindow(window_, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
  EXPECT_TRUE(UpdateIs(child, {}));
  EXPECT_TRUE(UpdateIs(window_, {}));
}

TEST_F(PaintTest, ResizingAndShowingInvalidateTheWholeWindow) {
  // A size change invalidates the whole new client area even when MoveWindow is asked not to
  // repaint.
  MoveWindow(window_, 0, 0, 50, 40, FALSE);
  EXPECT_TRUE(UpdateIs(window_, {{0, 0, 50, 40}}));
  ValidateRect(window_, nullptr);
  // The size stays 50x40, so only moving the window invalidates nothing, even with repaint
  // requested.
  MoveWindow(window_, 5, 5, 50, 40, TRUE);
  EXPECT_TRUE(UpdateIs(window_, {}));

  ScopedWindow later(CreateWindowExA(0, class_.name(), "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr,
                                     nullptr));
  // A window created hidden has no update region until it is shown.
  EXPECT_TRUE(UpdateIs(later, {}));
  ShowWindow(later, SW_SHOW);
  EXPECT_TRUE(UpdateIs(later, {{0, 0, 30, 20}}));
}

}  // namespace
}  // namespace platform::user::test
