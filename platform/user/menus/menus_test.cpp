// Menus and accelerator tables: made, loaded, changed, read, and keys
// turned into commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "desktop/desktop_test_support.h"
#include "user/menus/menu_table.h"
#include "user/user_test_support.h"

namespace platform::user::test {
namespace {

using platform::desktop::test::kLeftControl;
using platform::desktop::test::DesktopTest;
using platform::desktop::test::kLeftAlt;
using platform::desktop::test::kLeftShift;
using platform::test_hooks::ScriptedKey;

// This test program's own module, whose resources hold menu 100 and accelerator table 100.
HINSTANCE Program() { return GetModuleHandleA(nullptr); }

// The flags decide whether id is a position or a command; texts longer than the 64-byte buffer are
// cut.
std::string MenuText(HMENU menu, UINT id, UINT flags) {
  char text[64];
  GetMenuStringA(menu, id, text, sizeof text, flags);
  return text;
}

TEST(Menus, LoadedMenuKeepsItsTreeTextsAndStates) {
  const HMENU menu = LoadMenuA(Program(), MAKEINTRESOURCEA(100));
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(MenuText(menu, 0, MF_BYPOSITION), "&Game");
  EXPECT_EQ(GetMenuItemID(menu, 0), 0xFFFFFFFFu);  // a sub-menu
  const HMENU game = GetSubMenu(menu, 0);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(GetMenuItemCount(game), 4);
  EXPECT_EQ(GetMenuItemID(game, 1), 1002u);
  // The text is kept as given, with its '&' mnemonic and its tab-separated accelerator.
  EXPECT_EQ(MenuText(game, 0, MF_BYPOSITION), "&New game\tCtrl+N");
  // A separator's state is MF_SEPARATOR alone, with no command or text flags.
  EXPECT_EQ(GetMenuState(game, 2, MF_BYPOSITION), MF_SEPARATOR);
  // By command, found through every level from the bar down.
  EXPECT_EQ(GetMenuState(menu, 1002, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 5001, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(GetMenuState(menu, 5003, MF_BYCOMMAND), MF_DISABLED);
  EXPECT_EQ(MenuText(menu, 5002, MF_BYCOMMAND), "&Slow");
  // A sub-menu's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION), MF_POPUP | (2u << 8));
  const HMENU speed = GetSubMenu(GetSubMenu(menu, 1), 1);
  ASSERT_TRUE(DestroyMenu(menu));
  // The sub-menus went with it.
  EXPECT_EQ(GetMenuItemCount(speed), -1);
  // The failing count call sets this error for the dead handle.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  // A second destroy of the same handle fails.
  EXPECT_FALSE(DestroyMenu(menu));
}

TEST(Menus, MissingOrBadNamesLoadNothing) {
  // Cleared first, so the error checked below must come from LoadMenuA.
  SetLastError(0);
  EXPECT_EQ(LoadMenuA(Program(), MAKEINTRESOURCEA(101)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(LoadMenuA(Program(), "GAME"), nullptr);  // ids only
  // Accelerator table ids are looked up separately from menu ids; there is no table 7.
  EXPECT_EQ(LoadAcceleratorsA(Program(), MAKEINTRESOURCEA(7)), nullptr);
}

TEST(Menus, EnableAndCheckAnswerThePreviousStateOrMinusOne) {
  const HMENU menu = LoadMenuA(Program(), MAKEINTRESOURCEA(100));
  ASSERT_NE(menu, nullptr);
  struct Step {
    const char* what;
    UINT id;
    UINT change;
    // The BOOL EnableMenuItem returns: the earlier enable state, or -1 for an unknown item.
    BOOL previous;
    UINT after;
  } const enables[] = {
      {"grey an enabled item", 1005, MF_GRAYED, MF_ENABLED, MF_GRAYED},
      {"grey it again", 1005, MF_GRAYED, MF_GRAYED, MF_GRAYED},
      {"enable a grey item", 1002, MF_ENABLED, MF_GRAYED, MF_ENABLED},
      {"enable a disabled one deep down", 5003, MF_ENABLED, MF_DISABLED, MF_ENABLED},
      {"no such item", 4242, MF_GRAYED, -1, 0xFFFFFFFFu},
  };
  for (const Step& step : enables) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(EnableMenuItem(menu, step.id, step.change), step.previous);
    EXPECT_EQ(GetMenuState(menu, step.id, MF_BYCOMMAND), step.after);
  }
  // CheckMenuItem returns the earlier check state. Unchecking twice returns MF_CHECKED, then
  // MF_UNCHECKED.
  EXPECT_EQ(CheckMenuItem(menu, 5001, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 5001, MF_UNCHECKED), MF_UNCHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 5002, MF_CHECKED), MF_UNCHECKED);
  EXPECT_EQ(GetMenuState(menu, 5002, MF_BYCOMMAND), MF_CHECKED);
  EXPECT_EQ(CheckMenuItem(menu, 4242, MF_CHECKED), 0xFFFFFFFFu);
  // Checking keeps the enabled state and the other way round.
  EnableMenuItem(menu, 5002, MF_GRAYED);
  EXPECT_EQ(GetMenuState(menu, 5002, MF_BYCOMMAND), MF_CHECKED | MF_GRAYED);
  DestroyMenu(menu);
}

// A menu inside itself, directly or further down, would make every walk
// over its items endless: such an item is refused.
TEST(Menus, AMenuCannotBecomeItsOwnSubMenu) {
  HMENU outer = CreateMenu();
  HMENU inner = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner"));
  // The direct case: a menu as its own sub-menu is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(AppendMenuA(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), "Self"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The indirect case: outer already holds inner, so inner may not hold outer, whether appended or
  // inserted.
  EXPECT_FALSE(AppendMenuA(inner, MF_POPUP, reinterpret_cast<UINT_PTR>(outer), "Outer"));
  EXPECT_FALSE(InsertMenuA(inner, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(outer), "Outer"));
  EXPECT_EQ(GetMenuItemCount(outer), 1);
  EXPECT_EQ(GetMenuItemCount(inner), 0);
  EXPECT_EQ(GetMenuState(outer, 7, MF_BYCOMMAND), static_cast<UINT>(-1));  // ends: nothing to walk forever
  // Destroying outer takes inner with it, so inner is not destroyed separately.
  DestroyMenu(outer);
}

TEST(Menus, BuiltMenusInsertModifyAndDeleteItems) {
  const HMENU bar = CreateMenu();
  const HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 10, "Ten"));
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 30, "Thirty"));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "File"));
  // Before the item with command 30, then at the end by position.
  ASSERT_TRUE(InsertMenuA(bar, 30, MF_BYCOMMAND | MF_STRING, 20, "Twenty"));
  // Position -1 as a UINT appends. The menu then holds 10, 20, 30 and the separator, which is at
  // position 3.
  ASSERT_TRUE(InsertMenuA(file, static_cast<UINT>(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 1), 20u);
  EXPECT_EQ(GetMenuState(file, 3, MF_BYPOSITION), MF_SEPARATOR);
  // Found from the bar through its sub-menu. The item gets a new command, text and flags, so id 20
  // is gone afterwards.
  ASSERT_TRUE(ModifyMenuA(bar, 20, MF_BYCOMMAND | MF_GRAYED, 21, "Twenty-one"));
  EXPECT_EQ(GetMenuState(bar, 21, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(MenuText(bar, 21, MF_BYCOMMAND), "Twenty-one");
  EXPECT_EQ(GetMenuState(bar, 20, MF_BYCOMMAND), 0xFFFFFFFFu);
  ASSERT_TRUE(DeleteMenu(bar, 10, MF_BYCOMMAND));
  // The second delete finds no item 10 and sets ERROR_MENU_ITEM_NOT_FOUND.
  EXPECT_FALSE(DeleteMenu(bar, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetLastError(), ERROR_MENU_ITEM_NOT_FOUND);
  // A sub-menu that is not a menu is refused.
  EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, 12345, "Bad"));
  // RemoveMenu hands the sub-menu back; DeleteMenu would have destroyed it.
  ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  // file keeps 21, 30 and the separator, and stays usable after its removal from the bar.
  EXPECT_EQ(GetMenuItemCount(file), 3);
  DestroyMenu(bar);
  DestroyMenu(file);
}

// A window's menu goes with the window; a window that was never made, or a
// menu replaced before, stays the caller's.
LRESULT RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Returning -1 from WM_CREATE makes CreateWindowExA fail.
  if (message == WM_CREATE) return -1;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Menus, DestroyingAWindowDestroysItsMenuAndSubMenus) {
  ScopedClass windowClass("MenusTestOwner");
  ScopedClass refusing("MenusTestRefusing", RefuseCreation);
  const HMENU loaded = LoadMenuA(Program(), MAKEINTRESOURCEA(100));
  ASSERT_NE(loaded, nullptr);
  const HMENU sub = GetSubMenu(loaded, 0);
  ASSERT_NE(sub, nullptr);
  const HMENU attached = CreateMenu();
  const HMENU replaced = CreateMenu();
  ASSERT_TRUE(AppendMenuA(attached, MF_STRING, 1, "One"));

  const HWND madeWith =
      CreateWindowExA(0, windowClass.name(), "", WS_POPUP, 0, 0, 50, 50, nullptr, loaded, nullptr, nullptr);
  const HWND setLater =
      CreateWindowExA(0, windowClass.name(), "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(madeWith, nullptr);
  ASSERT_TRUE(SetMenu(setLater, replaced));
  // replaced is swapped out for attached here, so only attached belongs to setLater when that
  // window is destroyed.
  ASSERT_TRUE(SetMenu(setLater, attached));
  // The failed creation leaves replaced with the caller.
  EXPECT_EQ(CreateWindowExA(0, refusing.name(), "", WS_POPUP, 0, 0, 50, 50, nullptr, replaced, nullptr, nullptr),
            nullptr);
  // A child's menu field is its id: nothing to destroy.
  const HWND child = CreateWindowExA(0, windowClass.name(), "", WS_CHILD, 0, 0, 5, 5, madeWith,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr, nullptr);
  ASSERT_NE(child, nullptr);

  ASSERT_TRUE(DestroyWindow(madeWith));
  ASSERT_TRUE(DestroyWindow(setLater));
  // sub is checked as well, because it was destroyed along with loaded.
  for (const HMENU gone : {loaded, sub, attached}) {
    EXPECT_FALSE(IsMenu(gone));
    // The handle is refused afterwards, as by every call.
    EXPECT_FALSE(DestroyMenu(gone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(gone), -1);
  }
  // Still valid, so the test destroys it itself.
  EXPECT_TRUE(IsMenu(replaced));
  EXPECT_TRUE(DestroyMenu(replaced));
}

// The table is loaded when the fixture is built. It is destroyed before DesktopTest::TearDown
// runs.
class Accelerators : public DesktopTest {
 protected:
  void TearDown() override {
    if (table_ != nullptr) DestroyAcceleratorTable(table_);
    DesktopTest::TearDown();
  }

  // The commands the window received while the scripted keys were pumped
  // through the table: (message, wParam).
  std::vector<std::pair<UINT, WPARAM>> Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // A message the table turned into a command is neither translated nor dispatched; the
      // command reaches the window's log directly.
      if (TranslateAcceleratorA(window_, table_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    std::vector<std::pair<UINT, WPARAM>> commands;
    for (const Received& received : ReceivedLog::Take()) {
      if (received.message == WM_COMMAND || received.message == WM_SYSCOMMAND) {
        commands.emplace_back(received.message, received.wParam);
      }
    }
    return commands;
  }

  HACCEL table_ = LoadAcceleratorsA(Program(), MAKEINTRESOURCEA(100));
};

TEST_F(Accelerators, KeysWithTheirExactModifiersBecomeCommands) {
  ASSERT_NE(table_, nullptr);
  // With no buffer, CopyAcceleratorTableA answers the number of entries.
  EXPECT_EQ(CopyAcceleratorTableA(table_, nullptr, 0), 6);
  const ScriptedKey n{'N', 0x31};
  const ScriptedKey f5{VK_F1 + 4, 0x3F};
  const ScriptedKey f4{VK_F1 + 3, 0x3E};
  using Commands = std::vector<std::pair<UINT, WPARAM>>;
  // Ctrl+N: command 1005, 1 in the high word.
  Key(kLeftControl, true);
  Key(n, true);
  Key(n, false);
  Key(kLeftControl, false);
  EXPECT_EQ(Pump(), (Commands{{WM_COMMAND, 0x103ED}}));
  // N alone, Ctrl+Shift+N: nothing.
  Key(n, true);
  Key(n, false);
  Key(kLeftControl, true);
  Key(kLeftShift, true);
  Key(n, true);
  Key(n, false);
  Key(kLeftShift, false);
  Key(kLeftControl, false);
  // Modifiers must match exactly: Ctrl+Shift+N does not match the Ctrl+N entry, and N alone
  // matches nothing.
  EXPECT_EQ(Pump(), Commands{});
  // F5 with no modifier; Alt+F4 a system command.
  Key(f5, true);
  Key(f5, false);
  Key(kLeftAlt, true);
  Key(f4, true);
  Key(f4, false);
  Key(kLeftAlt, false);
  // 0x11772 has 1 in the high word and command 6002 in the low word. Alt+F4 arrives as
  // WM_SYSCOMMAND SC_CLOSE.
  EXPECT_EQ(Pump(), (Commands{{WM_COMMAND, 0x11772}, {WM_SYSCOMMAND, SC_CLOSE}}));
}

TEST_F(Accelerators, ACommandItsMenuHoldsGreyIsTakenButNotSent) {
  const HMENU menu = LoadMenuA(Program(), MAKEINTRESOURCEA(100));
  ASSERT_TRUE(SetMenu(window_, menu));
  const ScriptedKey o{'O', 0x18};
  Key(kLeftControl, true);
  Key(o, true);
  MSG msg;
  std::vector<UINT> taken;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // The key-down counts as taken even though its command is grey in the window's menu.
    if (TranslateAcceleratorA(window_, table_, &msg)) taken.push_back(msg.message);
    else DispatchMessageA(&msg);
  }
  EXPECT_EQ(taken, std::vector<UINT>{WM_KEYDOWN});
  const auto log = ReceivedLog::Take();
  const auto messages = ReceivedLog::MessagesOf(log, window_);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_COMMAND), 0);
  // WM_INITMENU still reaches the window once before the grey command is held back.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), WM_INITMENU), 1);
  // The keys are released so the test leaves no key held down.
  Key(o, false);
  Key(kLeftControl, false);
  SetMenu(window_, nullptr);
  DestroyMenu(menu);
}

TEST_F(Accelerators, TypedCharacterEntriesMatchWmChar) {
  // WM_CHAR entries match the typed character: '?' is in the table and '!' is not.
  MSG typed{window_, WM_CHAR, '?', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(window_, table_, &typed), 1);
  MSG other{window_, WM_CHAR, '!', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(window_, table_, &other), 0);
  // An unknown table handle takes nothing and sets ERROR_INVALID_ACCEL_HANDLE.
  EXPECT_EQ(TranslateAcceleratorA(window_, reinterpret_cast<HACCEL>(std::uintptr_t{77}), &typed), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_ACCEL_HANDLE);
  const auto log = ReceivedLog::Take();
  ASSERT_EQ(ReceivedLog::MessagesOf(log, window_), std::vector<UINT>{WM_COMMAND});
  // 0x103E8 has 1 in the high word and command 1000 in the low word, from the one '?' that
  // matched.
  EXPECT_EQ(log.back().wParam, 0x103E8u);
}

}  // namespace
}  // namespace platform::user::test
