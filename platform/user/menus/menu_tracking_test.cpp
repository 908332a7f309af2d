// A window's menu bar and drop-down menus: opened and chosen from with
// scripted clicks and keys, their commands read back, a few pixels of the
// drawn menus checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "desktop/desktop_test_support.h"
#include "platform/testing/desktop.h"
#include "user/menus/menu_windows.h"

namespace platform::user::test {
namespace {

using platform::desktop::test::kLeftAlt;
using platform::test_hooks::ScriptedButton;
using platform::test_hooks::ScriptedKey;

constexpr ScriptedKey kEnter{VK_RETURN, 0x1C};
constexpr ScriptedKey kEscape{VK_ESCAPE, 0x01};
constexpr ScriptedKey kDown{VK_DOWN, 0x50, true};
constexpr ScriptedKey kRight{VK_RIGHT, 0x4D, true};
constexpr ScriptedKey kKeyG{'G', 0x22};
constexpr ScriptedKey kKeyN{'N', 0x31};
constexpr ScriptedKey kKeyO{'O', 0x18};
constexpr ScriptedKey kKeyT{'T', 0x14};

std::function<void()>& OnIdle() {
  static std::function<void()> onIdle;
  return onIdle;
}

LRESULT MenuOwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && OnIdle()) std::exchange(OnIdle(), nullptr)();
  return RecordingProcedure(window, message, wParam, lParam);
}

class MenuBar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(menu_, nullptr);
    ASSERT_TRUE(SetMenu(window_, menu_));
    ShowWindow(window_, SW_SHOW);
    SetFocus(window_);
    bar_ = MenuBarOf(window_);
    ASSERT_NE(bar_, nullptr);
    DrainQueue();
    ReceivedLog::Take();
  }
  void TearDown() override {
    OnIdle() = nullptr;
    DrainQueue();
    BYTE cleared[256] = {};
    SetKeyboardState(cleared);
    SetMenu(window_, nullptr);
    DestroyMenu(menu_);
  }

  void Press(const ScriptedKey& key) {
    platform::test_hooks::ScriptKey(window_, key, true);
    platform::test_hooks::ScriptKey(window_, key, false);
  }
  void Click(int x, int y, bool up = true) {
    platform::test_hooks::ScriptMouseButton(window_, ScriptedButton::kLeft, true, x, y);
    if (up) platform::test_hooks::ScriptMouseButton(window_, ScriptedButton::kLeft, false, x, y);
  }
  // Where an item of the bar or of its open drop-down lies, in the
  // window's client coordinates.
  RECT BarItem(int item) { return LayOutBar(menu_, 400).items[item]; }
  POINT DropDownItem(HMENU menu, int item, POINT dropDownAt) {
    const RECT rect = LayOutDropDown(menu).items[item];
    return POINT{dropDownAt.x + (rect.left + rect.right) / 2, dropDownAt.y + (rect.top + rect.bottom) / 2};
  }
  // Pumps the thread's messages (menu loops run inside) and gives the
  // commands the window got.
  std::vector<WPARAM> Commands() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::vector<WPARAM> commands;
    for (const Received& received : ReceivedLog::Take()) {
      if (received.window == window_.get() && received.message == WM_COMMAND) commands.push_back(received.wParam);
    }
    return commands;
  }

  HMENU menu_ = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100));
  ScopedClass class_{"MenuOwner", MenuOwnerProcedure};
  ScopedWindow window_{CreateWindowExA(0, class_.name(), "menus", WS_OVERLAPPEDWINDOW, 20, 20, 400, 300, nullptr,
                                       nullptr, nullptr, nullptr)};
  HWND bar_ = nullptr;
};

TEST_F(MenuBar, AClickOpensAnItemAndAReleaseOnACommandChoosesIt) {
  const RECT game = BarItem(0);
  Click(game.left + 5, 5);
  const HMENU gameMenu = GetSubMenu(menu_, 0);
  const POINT dropDown{game.left, GetSystemMetrics(SM_CYMENU)};
  // The grey "Open..." does nothing; "New game" is chosen.
  const POINT open = DropDownItem(gameMenu, 1, dropDown);
  Click(open.x, open.y);
  const POINT newGame = DropDownItem(gameMenu, 0, dropDown);
  platform::test_hooks::ScriptMouseMove(window_, newGame.x, newGame.y);
  Click(newGame.x, newGame.y);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{1005});
  // A click outside the menus leaves it without a command.
  Click(game.left + 5, 5);
  Click(390, 290);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{});
}

TEST_F(MenuBar, TheKeyboardWalksTheMenus) {
  struct Case {
    const char* what;
    std::function<void()> keys;
    std::vector<WPARAM> commands;
  };
  const Case cases[] = {
      {"a lone Alt, the bar's letter, the item's letter",
       [&] {
         Press(kLeftAlt);
         Press(kKeyG);
         Press(kKeyN);
       },
       {1005}},
      {"F10, down into the first menu, down past the separator, Enter",
       [&] {
         Press(ScriptedKey{VK_F10, 0x44});
         Press(kDown);
         Press(kDown);
         Press(kDown);
         Press(kEnter);
       },
       {1001}},
      {"Alt and the second item's letter, into its sub-menu with Right",
       [&] {
         platform::test_hooks::ScriptKey(window_, kLeftAlt, true);
         Press(kKeyO);
         platform::test_hooks::ScriptKey(window_, kLeftAlt, false);
         Press(kDown);
         Press(kRight);
         Press(kEnter);
       },
       {5002}},
      {"Escape backs out twice",
       [&] {
         Press(kLeftAlt);
         Press(kDown);
         Press(kEscape);
         Press(kEscape);
         Press(kKeyT);
       },
       {}},
      {"a greyed item's letter does nothing",
       [&] {
         Press(kLeftAlt);
         Press(kKeyG);
         Press(kKeyO);
         Press(kEscape);
         Press(kEscape);
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.keys();
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(MenuBar, BarAndDropDownAreDrawnInTheWindow) {
  platform::test_hooks::PresentedFrame frame;
  OnIdle() = [&] {
    platform::test_hooks::LastPresentedFrame(window_, &frame);
    platform::test_hooks::ScriptKey(window_, kEscape, true);
    platform::test_hooks::ScriptKey(window_, kEscape, false);
    platform::test_hooks::ScriptKey(window_, kEscape, true);
  };
  // Options open from the keyboard: its first item, checked, highlighted.
  platform::test_hooks::ScriptKey(window_, kLeftAlt, true);
  Press(kKeyO);
  platform::test_hooks::ScriptKey(window_, kLeftAlt, false);
  EXPECT_EQ(Commands(), std::vector<WPARAM>{});
  ASSERT_EQ(frame.width, 400);
  auto pixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x]; };
  auto near = [](std::uint32_t got, std::uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>((got >> shift) & 0xFF);
      const int b = static_cast<int>((wanted >> shift) & 0xFF);
      if (a < b - 8 || a > b + 8) return false;
    }
    return true;
  };
  const RECT options = BarItem(1);
  const int barHeight = GetSystemMetrics(SM_CYMENU);
  EXPECT_PRED2(near, pixel(options.left + 2, 2), 0x000080u);  // the open item, highlighted
  EXPECT_PRED2(near, pixel(BarItem(0).left + 2, 2), 0xC0C0C0u);
  EXPECT_PRED2(near, pixel(395, barHeight / 2), 0xC0C0C0u);  // the bar's empty end
  const MenuLayout dropDown = LayOutDropDown(GetSubMenu(menu_, 1));
  EXPECT_PRED2(near, pixel(options.left, barHeight + 4), 0x000000u);  // the drop-down's outline
  const RECT first = dropDown.items[0];
  EXPECT_PRED2(near, pixel(options.left + first.right - 2, barHeight + first.top + 2), 0x000080u);
  const RECT second = dropDown.items[1];
  EXPECT_PRED2(near, pixel(options.left + second.right - 2, barHeight + second.top + 2), 0xC0C0C0u);
  // Below the drop-down the window's own pixels show.
  EXPECT_FALSE(near(pixel(options.left + 2, barHeight + dropDown.size.cy + 4), 0xC0C0C0u));
}

// The program goes behind another window while a menu is open: the menu
// closes without a command, so the click that brings the program back
// lands on what lies under it instead of closing the menu. A menu still
// open at the next look is closed from outside.
TEST_F(MenuBar, TheProgramGoingBehindAnotherWindowClosesItsMenu) {
  struct Case {
    const char* what;
    std::function<UINT()> open;
  };
  const HMENU speed = GetSubMenu(GetSubMenu(menu_, 1), 1);
  const Case cases[] = {
      {"the bar's menu",
       [&] {
         Click(BarItem(0).left + 5, 5);
         const std::vector<WPARAM> commands = Commands();
         return commands.empty() ? 0u : static_cast<UINT>(commands[0]);
       }},
      {"a menu of its own",
       [&] {
         POINT at{100, 80};
         ClientToScreen(window_, &at);
         return static_cast<UINT>(TrackPopupMenu(speed, TPM_RETURNCMD, at.x, at.y, 0, window_, nullptr));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool stillOpen = false;
    OnIdle() = [&] {
      platform::test_hooks::ScriptFocus(window_, false);
      PostMessageA(window_, WM_NULL, 0, 0);
      OnIdle() = [&] {
        stillOpen = true;
        EndMenu();
      };
    };
    EXPECT_EQ(c.open(), 0u);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(GetCapture(), nullptr);
    OnIdle() = nullptr;
    platform::test_hooks::ScriptFocus(window_, true);
    DrainQueue();
    ReceivedLog::Take();
  }
}

TEST_F(MenuBar, AHiddenWindowsBarIsNotTracked) {
  // Nobody could see the menu or click it away: the keys after SC_KEYMENU
  // stay the window's.
  ShowWindow(window_, SW_HIDE);
  PostMessageA(window_, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  SendMessageA(window_, WM_SYSCOMMAND, SC_KEYMENU, 0);
  MSG waiting{};
  ASSERT_TRUE(PeekMessageA(&waiting, window_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(waiting.wParam, static_cast<WPARAM>(VK_ESCAPE));
  const auto log = ReceivedLog::Take();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const Received& received) { return received.message == WM_ENTERMENULOOP; }),
            0);
}

TEST_F(MenuBar, TrackPopupMenuReturnsTheChosenCommand) {
  const HMENU speed = GetSubMenu(GetSubMenu(menu_, 1), 1);
  POINT at{100, 80};
  ClientToScreen(window_, &at);
  OnIdle() = [&] {
    const POINT slow = DropDownItem(speed, 0, POINT{100, 80});
    Click(slow.x, slow.y);
  };
  EXPECT_EQ(TrackPopupMenu(speed, TPM_RETURNCMD, at.x, at.y, 0, window_, nullptr), 5002);
  OnIdle() = [&] { Click(5, 250); };
  EXPECT_EQ(TrackPopupMenu(speed, TPM_RETURNCMD, at.x, at.y, 0, window_, nullptr), 0);
  // Without TPM_RETURNCMD the command comes as WM_COMMAND; EndMenu ends it
  // from outside with none.
  OnIdle() = [&] { EXPECT_TRUE(EndMenu()); };
  EXPECT_TRUE(TrackPopupMenu(speed, 0, at.x, at.y, 0, window_, nullptr));
  EXPECT_EQ(Commands(), std::vector<WPARAM>{});
  EXPECT_FALSE(EndMenu());
  EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(std::uintptr_t{99}), 0, 0, 0, 0, window_, nullptr));
}

}  // namespace
}  // namespace platform::user::test
