// SetParent: a child moves into another window, keeping its position in
// the new parent's client area, lying over its new siblings, living and
// dying with its new parent, and drawn in the new parent's frame only.
#include <gtest/gtest.h>

#include "platform/testing/desktop.h"
#include "user/user_test_support.h"
#include "win/gdi.h"

namespace platform::user::test {
namespace {

// A class whose windows' background is one colour.
class ColourClass {
 public:
  ColourClass(const char* name, COLORREF colour) : name_(name), brush_(CreateSolidBrush(colour)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hbrBackground = brush_;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
  }
  ~ColourClass() {
    UnregisterClassA(name_, nullptr);
    DeleteObject(brush_);
  }
  ColourClass(const ColourClass&) = delete;
  ColourClass& operator=(const ColourClass&) = delete;

  HWND Make(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) const {
    return CreateWindowExA(0, name_, "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
  }

 private:
  const char* name_;
  HBRUSH brush_;
};

class Reparenting : public ::testing::Test {
 protected:
  void SetUp() override {
    DrainQueue();
    ReceivedLog::Take();
  }
  void TearDown() override { DrainQueue(); }

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // The presented colour at a point of a shown top-level window.
  static std::uint32_t PixelOf(HWND frame, int x, int y) {
    Pump();
    platform::test_hooks::PresentedFrame presented;
    if (!platform::test_hooks::LastPresentedFrame(frame, &presented)) return 0xFFFFFFFF;
    return presented.pixels[static_cast<std::size_t>(y) * presented.width + x] & 0xF0F0F0;
  }

  ColourClass white_{"ReparentWhite", RGB(255, 255, 255)};
  ColourClass red_{"ReparentRed", RGB(255, 0, 0)};
  ColourClass blue_{"ReparentBlue", RGB(0, 0, 255)};
};

TEST_F(Reparenting, AChildMovesWithItsPositionIntoTheNewParent) {
  ScopedWindow first(white_.Make(WS_POPUP, 100, 50, 200, 150));
  ScopedWindow second(white_.Make(WS_POPUP, 400, 300, 200, 150));
  ScopedWindow inner(white_.Make(WS_CHILD | WS_VISIBLE, 30, 40, 120, 100, second));
  ScopedWindow child(red_.Make(WS_CHILD | WS_VISIBLE, 10, 20, 30, 40, first));
  ScopedWindow grandchild(red_.Make(WS_CHILD | WS_VISIBLE, 2, 3, 5, 5, child));

  EXPECT_EQ(SetParent(child, inner), first.get());
  EXPECT_EQ(GetParent(child), inner.get());
  EXPECT_TRUE(IsChild(inner, child));
  EXPECT_TRUE(IsChild(second, grandchild));
  EXPECT_FALSE(IsChild(first, child));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(child, &rect));
  EXPECT_EQ(rect.left, 400 + 30 + 10);
  EXPECT_EQ(rect.top, 300 + 40 + 20);
  EXPECT_EQ(rect.right - rect.left, 30);
  EXPECT_EQ(rect.bottom - rect.top, 40);
  ASSERT_TRUE(GetWindowRect(grandchild, &rect));
  EXPECT_EQ(rect.left, 400 + 30 + 10 + 2);
  // Moving it within the new parent is in the new parent's coordinates.
  ASSERT_TRUE(SetWindowPos(child, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  ASSERT_TRUE(GetWindowRect(child, &rect));
  EXPECT_EQ(rect.left, 400 + 30 + 5);
  EXPECT_EQ(rect.top, 300 + 40 + 6);
  // Into the parent it has already: nothing moves.
  EXPECT_EQ(SetParent(child, inner), inner.get());
  EXPECT_EQ(GetParent(child), inner.get());
}

TEST_F(Reparenting, TheMovedChildLivesAndDiesWithItsNewParent) {
  ScopedWindow second(white_.Make(WS_POPUP, 0, 0, 200, 150));
  HWND first = white_.Make(WS_POPUP, 0, 0, 200, 150);
  HWND child = red_.Make(WS_CHILD, 0, 0, 10, 10, first);
  ASSERT_EQ(SetParent(child, second), first);
  ReceivedLog::Take();
  DestroyWindow(first);
  EXPECT_TRUE(IsWindow(child));
  EXPECT_TRUE(ReceivedLog::MessagesOf(ReceivedLog::Take(), child).empty());
  HWND third = white_.Make(WS_POPUP, 0, 0, 200, 150);
  HWND other = red_.Make(WS_CHILD, 0, 0, 10, 10, third);
  ASSERT_EQ(SetParent(other, second), third);
  DestroyWindow(second);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(other));
  EXPECT_TRUE(IsWindow(third));
  DestroyWindow(third);
}

TEST_F(Reparenting, WhatCannotMoveStaysWhereItIs) {
  ScopedWindow frame(white_.Make(WS_POPUP, 0, 0, 200, 150));
  ScopedWindow other(white_.Make(WS_POPUP, 0, 0, 200, 150));
  ScopedWindow child(red_.Make(WS_CHILD, 0, 0, 50, 50, frame));
  ScopedWindow grandchild(red_.Make(WS_CHILD, 0, 0, 10, 10, child));
  HWND gone = white_.Make(WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(gone);
  struct Case {
    const char* what;
    HWND window;
    HWND newParent;
    DWORD error;
  };
  const Case cases[] = {
      {"into no window", child, nullptr, ERROR_INVALID_PARAMETER},
      {"a top-level window", other, frame, ERROR_INVALID_PARAMETER},
      {"into itself", child, child, ERROR_INVALID_PARAMETER},
      {"into its own child", child, grandchild, ERROR_INVALID_PARAMETER},
      {"into a gone window", child, gone, ERROR_INVALID_WINDOW_HANDLE},
      {"a gone window", gone, frame, ERROR_INVALID_WINDOW_HANDLE},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(SetParent(c.window, c.newParent), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_EQ(GetParent(child), frame.get());
  EXPECT_EQ(GetParent(grandchild), child.get());
  EXPECT_EQ(GetParent(other), nullptr);
}

// Shown on the desktop: the child's pixels leave the old frame and appear
// in the new one, over the sibling that lay there first.
TEST_F(Reparenting, TheChildIsDrawnInTheNewFrameOverItsNewSiblings) {
  ScopedWindow first(white_.Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150));
  ScopedWindow second(white_.Make(WS_POPUP | WS_VISIBLE, 300, 0, 200, 150));
  ScopedWindow sibling(blue_.Make(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, second));
  ScopedWindow child(red_.Make(WS_CHILD | WS_VISIBLE, 20, 30, 40, 40, first));
  UpdateWindow(first);
  UpdateWindow(second);
  EXPECT_EQ(PixelOf(first, 30, 40), 0xF00000u);
  EXPECT_EQ(PixelOf(second, 30, 40), 0x0000F0u);

  ASSERT_EQ(SetParent(child, second), first.get());
  EXPECT_EQ(PixelOf(first, 30, 40), 0xF0F0F0u);
  EXPECT_EQ(PixelOf(second, 30, 40), 0xF00000u);
  EXPECT_EQ(PixelOf(second, 80, 80), 0x0000F0u);
}

// A child that moves, shrinks or hides leaves its old place to its parent,
// which paints it again.
TEST_F(Reparenting, AChildMovedOrHiddenLeavesItsPlaceToItsParent) {
  struct UncoverCase {
    const char* what;
    int x, y, width, height;  // the child's new place; width 0: hidden instead
  };
  const UncoverCase cases[] = {
      {"moved", 100, 80, 40, 40},
      {"smaller", 20, 30, 10, 10},
      {"hidden", 0, 0, 0, 0},
  };
  for (const UncoverCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedWindow frame(white_.Make(WS_POPUP | WS_VISIBLE, 0, 0, 200, 150));
    ScopedWindow child(red_.Make(WS_CHILD | WS_VISIBLE, 20, 30, 40, 40, frame));
    UpdateWindow(frame);
    // The parent's own pixels under the child, as a parent that left the
    // child's place unpainted would have them.
    HDC dc = GetDC(frame);
    RECT all{0, 0, 200, 150};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(frame, dc);
    ValidateRect(frame, nullptr);
    if (c.width == 0) ShowWindow(child, SW_HIDE);
    else ASSERT_TRUE(SetWindowPos(child, nullptr, c.x, c.y, c.width, c.height, SWP_NOZORDER));
    UpdateWindow(frame);
    EXPECT_EQ(PixelOf(frame, 55, 65), 0xF0F0F0u);  // the child's old place, now uncovered
    EXPECT_EQ(PixelOf(frame, 150, 20), 0x000000u);  // elsewhere the parent is left alone
  }
}

}  // namespace
}  // namespace platform::user::test
