// Pop-ups owned by a shown window are drawn in its frame, take the clicks
// over them there, and keep a menu bar whose drop-downs open in the frame:
// the program's menu window shows inside the program's window.
#include <gtest/gtest.h>

#include "desktop/desktop_test_support.h"
#include "platform/testing/desktop.h"
#include "user/menus/menu_windows.h"

namespace platform::desktop::test {
namespace {

using OwnedPopups = DesktopTest;

bool Near(std::uint32_t got, std::uint32_t wanted) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((got >> shift) & 0xFF);
    const int b = static_cast<int>((wanted >> shift) & 0xFF);
    if (a < b - 8 || a > b + 8) return false;
  }
  return true;
}

// Dispatches what waits (painting included).
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

std::uint32_t PixelOf(HWND window, int x, int y) {
  Pump();
  platform::test_hooks::PresentedFrame frame;
  if (!platform::test_hooks::LastPresentedFrame(window, &frame)) return 0xFFFFFFFF;
  return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

class RedClass {
 public:
  RedClass() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = platform::user::test::RecordingProcedure;
    windowClass.hbrBackground = brush_;
    windowClass.lpszClassName = "RedPopup";
    RegisterClassA(&windowClass);
  }
  ~RedClass() {
    UnregisterClassA("RedPopup", nullptr);
    DeleteObject(brush_);
  }

 private:
  HBRUSH brush_ = CreateSolidBrush(RGB(255, 0, 0));
};

TEST_F(OwnedPopups, APopupShowsInItsOwnersFrameAndTakesItsClicks) {
  RedClass red;
  ScopedWindow popup(CreateWindowExA(WS_EX_APPWINDOW, "RedPopup", "popup", WS_POPUP, 0, 0, 60, 19, window_,
                                     nullptr, nullptr, nullptr));
  ASSERT_NE(popup.get(), nullptr);
  ShowWindow(popup, SW_SHOW);
  Pump();
  // No desktop window of its own; moved inside the owner, whose top-left
  // corner it now shares.
  EXPECT_FALSE(platform::test_hooks::ShownOnDesktop(popup));
  RECT rect{};
  GetWindowRect(popup, &rect);
  EXPECT_EQ(rect.left, kLeft);
  EXPECT_EQ(rect.top, kTop);
  EXPECT_TRUE(Near(PixelOf(window_, 5, 5), 0xFF0000));
  EXPECT_FALSE(Near(PixelOf(window_, 5, 30), 0xFF0000));
  // A click over it is its own, in its coordinates; beside it the owner's.
  Button(ScriptedButton::kLeft, true, 10, 5);
  Button(ScriptedButton::kLeft, false, 10, 5);
  Button(ScriptedButton::kLeft, true, 10, 40);
  Button(ScriptedButton::kLeft, false, 10, 40);
  std::vector<MSG> downs;
  for (const MSG& msg : TakeMessages()) {
    if (msg.message == WM_LBUTTONDOWN) downs.push_back(msg);
  }
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].hwnd, popup.get());
  EXPECT_EQ(downs[0].lParam, MAKELONG(10, 5));
  EXPECT_EQ(downs[1].hwnd, window_.get());
  EXPECT_EQ(downs[1].lParam, MAKELONG(10, 40));
  ShowWindow(popup, SW_HIDE);
  Pump();
  EXPECT_FALSE(Near(PixelOf(window_, 5, 5), 0xFF0000));
}

// The program's menu window: a pop-up one menu bar high across the top of
// the screen, made with its menu, owned by the frame window.
TEST_F(OwnedPopups, AMenuWindowOpensItsDropDownsInTheOwnersFrame) {
  const HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100));
  ASSERT_NE(menu, nullptr);
  ScopedWindow menuWindow(CreateWindowExA(WS_EX_APPWINDOW, class_.name(), "menus", WS_POPUP, 0, 0, 640,
                                          GetSystemMetrics(SM_CYMENU), window_, menu, nullptr, nullptr));
  ASSERT_NE(menuWindow.get(), nullptr);
  ShowWindow(menuWindow, SW_SHOW);
  Pump();
  const HWND bar = platform::user::MenuBarOf(menuWindow);
  ASSERT_NE(bar, nullptr);
  // The bar shows at the top of the owner's frame.
  EXPECT_TRUE(Near(PixelOf(window_, 300, 10), 0xC0C0C0));
  // Its first item clicked, then "New game" in the drop-down below it.
  const RECT game = platform::user::LayOutBar(menu, 320).items[0];
  Button(ScriptedButton::kLeft, true, game.left + 4, 5);
  Button(ScriptedButton::kLeft, false, game.left + 4, 5);
  const RECT first = platform::user::LayOutDropDown(GetSubMenu(menu, 0)).items[0];
  const int y = GetSystemMetrics(SM_CYMENU) + (first.top + first.bottom) / 2;
  Button(ScriptedButton::kLeft, true, game.left + 20, y);
  Button(ScriptedButton::kLeft, false, game.left + 20, y);
  ReceivedLog::Take();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  std::vector<WPARAM> commands;
  for (const auto& received : ReceivedLog::Take()) {
    if (received.message == WM_COMMAND && received.window == menuWindow.get()) commands.push_back(received.wParam);
  }
  EXPECT_EQ(commands, std::vector<WPARAM>{1005});
  DestroyWindow(menuWindow);
  DestroyMenu(menu);
}

}  // namespace
}  // namespace platform::desktop::test
