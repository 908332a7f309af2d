/*
 * Runs the modal loop of an open menu: a Tracker grabs the mouse, reads messages through
 * NextModalMessage, and turns mouse and key input into highlighting, opening drop-downs, choosing
 * a command or leaving. Its levels_ stack holds the open drop-down windows, level 0 below the bar
 * or at the popup point and each deeper one a sub-menu; barItem_ is the bar item in use.
 * TrackMenuBar and TrackPopupMenu build a Tracker, register it in the thread-local tActive, send
 * the enter and init notifications, run it and post the chosen command. tActive lets EndMenu stop
 * the loop and makes nested tracking fail. DefaultMenuMessage turns Alt, F10 and Alt with a letter
 * into SC_KEYMENU and from there into bar tracking.
 */
#include "user/menus/menu_tracking.h"

#include <cctype>
#include <utility>
#include <vector>

#include "user/menus/menu_windows.h"
#include "user/messages/modal_loop.h"
#include "user/painting/ui_drawing.h"
#include "user/windows/owned_popups.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

struct Level {
  HWND window;
  HMENU menu;
};

class Tracker {
 public:
  Tracker(HWND owner, HWND topLevel, HWND bar, HMENU menu, bool keyboard)
      : owner_(owner), topLevel_(topLevel), bar_(bar), barMenu_(menu), keyboard_(keyboard) {}

  // Runs until an item is chosen or the menu is left; the command, 0 for
  // none.
  UINT Run(HWND captureWindow) {
    // The capture window receives mouse input from anywhere on screen, which is how a click
    // outside every menu can close it.
    SetCapture(captureWindow);
    const bool startedActive = GetActiveWindow() != nullptr;
    MSG msg;
    while (!ended_) {
      if (!IsWindow(owner_) || !IsWindow(captureWindow)) break;
      // When NextModalMessage gives no message the menu ends with no command.
      if (!NextModalMessage(owner_, MSGF_MENU, captureWindow, &msg)) break;
      // The program went behind another window: the menu closes, and the
      // click that brings the program back is not spent closing it. What
      // the look took that is not input still goes where it was meant.
      if (startedActive && GetActiveWindow() == nullptr) {
        if (!IsInputMessage(msg.message) && msg.hwnd != nullptr) DispatchMessageA(&msg);
        break;
      }
      // EndMenu posts a windowless WM_NULL to wake this wait; looping back lets the while test see
      // ended_.
      if (msg.message == WM_NULL && msg.hwnd == nullptr) continue;
      // Something else took the mouse: the menu gives way.
      if (GetCapture() != captureWindow) break;
      // The range covers mouse moves and the button messages up to the middle double-click; msg.pt
      // is in screen coordinates, as HitAt needs.
      if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK) {
        Mouse(msg);
      } else if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        Key(msg.wParam);
      } else if (IsInputMessage(msg.message)) {
        // Characters and key releases belong to the menu while it runs.
      } else {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    // Cleanup runs on every exit: capture is released only if still held, all drop-downs close and
    // the bar loses its highlight.
    if (GetCapture() == captureWindow) ReleaseCapture();
    CloseFrom(0);
    if (bar_ != nullptr && IsWindow(bar_)) SetHighlight(bar_, -1);
    return command_;
  }

  bool OpenDropDownAt(HMENU menu, POINT at) {
    HWND window = OpenDropDown(topLevel_, menu, at);
    if (window == nullptr) return false;
    levels_.push_back(Level{window, menu});
    return true;
  }
  HWND FirstLevelWindow() const { return levels_.empty() ? nullptr : levels_[0].window; }
  void End() { ended_ = true; }
  void HighlightFirstBarItem() {
    // From -1 going forward, NextItem gives the first item that is not a separator, or -1 when
    // there is none.
    barItem_ = NextItem(barMenu_, -1, 1);
    SetHighlight(bar_, barItem_);
  }
  void OpenBarItem(int item) {
    // Any open drop-down and its sub-menus close before the new bar item is shown.
    CloseFrom(0);
    barItem_ = item;
    SetHighlight(bar_, item);
    const auto items = MenuItemsOf(barMenu_);
    if (!items || item < 0 || static_cast<std::size_t>(item) >= items->size()) return;
    const MenuItem& chosen = (*items)[item];
    // A bar item without a sub-menu, or a disabled one, stays highlighted but opens nothing.
    if ((chosen.flags & MF_POPUP) == 0 || (chosen.flags & (MF_GRAYED | MF_DISABLED)) != 0) return;
    SendMessageA(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(chosen.subMenu), item);
    RECT barRect{};
    GetClientRect(bar_, &barRect);
    // The owner may have changed the bar while it was asked.
    const MenuLayout layout = LayOutBar(barMenu_, barRect.right);
    if (static_cast<std::size_t>(item) >= layout.items.size()) return;
    // The drop-down's corner is the item's bottom-left, turned from bar client to screen to host
    // client coordinates.
    POINT at{layout.items[item].left, layout.items[item].bottom};
    ClientToScreen(bar_, &at);
    ScreenToClient(topLevel_, &at);
    // In keyboard mode the first usable item of the new drop-down is selected; opened by mouse,
    // nothing is highlighted yet.
    if (OpenDropDownAt(chosen.subMenu, at) && keyboard_) SelectIn(levels_.back(), NextItem(chosen.subMenu, -1, 1));
  }

 private:
  static std::vector<MenuItem> Items(HMENU menu) { return MenuItemsOf(menu).value_or(std::vector<MenuItem>{}); }

  // The next item from index in the direction that is not a separator;
  // -1 when the menu has none.
  static int NextItem(HMENU menu, int index, int direction) {
    const std::vector<MenuItem> items = Items(menu);
    const int count = static_cast<int>(items.size());
    for (int step = 1; step <= count; ++step) {
      // The double modulo keeps the index in range both ways: with four items, index 3 forward
      // gives 0 and index 0 backward gives (-1 % 4 + 4) % 4 = 3. An empty menu skips the loop, so
      // there is no modulo by zero.
      const int at = ((index + direction * step) % count + count) % count;
      if ((items[at].flags & MF_SEPARATOR) == 0) return at;
    }
    return -1;
  }

  static int HighlightOf(const Level& level) {
    const auto view = MenuViewOf(level.window);
    return view ? view->highlight : -1;
  }

  void SelectIn(const Level& level, int item) {
    // An out-of-range item such as -1 still clears the highlight but sends no WM_MENUSELECT.
    SetHighlight(level.window, item);
    const auto items = MenuItemsOf(level.menu);
    if (items && item >= 0 && static_cast<std::size_t>(item) < items->size()) {
      // The item's id goes in the low word and its flags in the high word, with the menu in
      // lParam.
      SendMessageA(owner_, WM_MENUSELECT,
                   static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>((*items)[item].id),
                                                                  static_cast<WORD>((*items)[item].flags)))),
                   reinterpret_cast<LPARAM>(level.menu));
    }
  }

  void CloseFrom(std::size_t depth) {
    while (levels_.size() > depth) {
      // Closes from the deepest level upward until depth levels remain; CloseFrom(0) closes all of
      // them.
      CloseDropDown(levels_.back().window);
      levels_.pop_back();
    }
  }

  // Chooses the item of the level: a command ends the tracking, a
  // sub-menu opens beside it; a disabled item does nothing.
  void Choose(std::size_t depth, int item) {
    const std::vector<MenuItem> items = Items(levels_[depth].menu);
    if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return;
    const MenuItem& chosen = items[item];
    if ((chosen.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) != 0) return;
    if ((chosen.flags & MF_POPUP) != 0) {
      OpenSubMenu(depth, item);
      return;
    }
    // Setting ended_ stops Run after this message; the command is returned from Run, not sent
    // here.
    command_ = chosen.id;
    ended_ = true;
  }

  void OpenSubMenu(std::size_t depth, int item) {
    // Deeper drop-downs left from an earlier sub-menu of this level close first.
    CloseFrom(depth + 1);
    const std::vector<MenuItem> items = Items(levels_[depth].menu);
    if (item < 0 || static_cast<std::size_t>(item) >= items.size()) return;
    const MenuItem& chosen = items[item];
    if ((chosen.flags & (MF_GRAYED | MF_DISABLED)) != 0) return;
    SendMessageA(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(chosen.subMenu), item);
    // The owner may have changed the menu while it was asked.
    const MenuLayout layout = LayOutDropDown(levels_[depth].menu);
    if (static_cast<std::size_t>(item) >= layout.items.size()) return;
    // The sub-menu opens at the parent's right edge, three pixels in and three above the item, so
    // the two overlap slightly.
    POINT at{layout.size.cx - 3, layout.items[item].top - 3};
    ClientToScreen(levels_[depth].window, &at);
    ScreenToClient(topLevel_, &at);
    if (OpenDropDownAt(chosen.subMenu, at) && keyboard_) SelectIn(levels_.back(), NextItem(chosen.subMenu, -1, 1));
  }

  // Which level (or the bar: depth -1) and item lie under a screen point.
  struct Hit {
    int depth = -2;  // -2 nothing, -1 the bar
    int item = -1;
  };
  Hit HitAt(POINT screen) const {
    // The deepest level is tested first, as later drop-downs open over earlier ones.
    for (int depth = static_cast<int>(levels_.size()) - 1; depth >= 0; --depth) {
      RECT rect{};
      GetWindowRect(levels_[depth].window, &rect);
      if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom) {
        // ItemAt gets coordinates relative to the window rectangle, not the client area.
        return Hit{depth, ItemAt(levels_[depth].window, POINT{screen.x - rect.left, screen.y - rect.top})};
      }
    }
    if (bar_ != nullptr) {
      RECT rect{};
      GetWindowRect(bar_, &rect);
      if (screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom) {
        return Hit{-1, ItemAt(bar_, POINT{screen.x - rect.left, screen.y - rect.top})};
      }
    }
    return Hit{};
  }

  void Mouse(const MSG& msg) {
    // Any mouse message ends keyboard mode, so sub-menus opened from now on start with nothing
    // selected.
    keyboard_ = false;
    const Hit hit = HitAt(msg.pt);
    switch (msg.message) {
      case WM_MOUSEMOVE:
        // Sliding over another bar item switches drop-downs only while one is already open.
        if (hit.depth == -1 && hit.item >= 0 && hit.item != barItem_ && !levels_.empty()) OpenBarItem(hit.item);
        if (hit.depth >= 0 && hit.item != HighlightOf(levels_[hit.depth])) {
          SelectIn(levels_[hit.depth], hit.item);
          // Moving onto another item closes deeper levels, and a sub-menu item opens its own
          // sub-menu at once.
          CloseFrom(hit.depth + 1);
          const std::vector<MenuItem> items = Items(levels_[hit.depth].menu);
          if (hit.item >= 0 && static_cast<std::size_t>(hit.item) < items.size() &&
              (items[hit.item].flags & MF_POPUP) != 0)
            OpenSubMenu(hit.depth, hit.item);
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        // A press outside the bar and every drop-down ends tracking with no command.
        if (hit.depth == -2) {
          ended_ = true;
        } else if (hit.depth == -1) {
          // The open item again closes the menu.
          if (hit.item == barItem_ && !levels_.empty()) ended_ = true;
          else if (hit.item >= 0) OpenBarItem(hit.item);
        }
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        // Commands are chosen on release, so pressing one item and releasing over another chooses
        // the second; a release over the bar or outside does nothing.
        if (hit.depth >= 0) Choose(static_cast<std::size_t>(hit.depth), hit.item);
        break;
      default:
        break;
    }
  }

  void Key(WPARAM key) {
    keyboard_ = true;
    const bool open = !levels_.empty();
    const int barCount = bar_ != nullptr ? static_cast<int>(Items(barMenu_).size()) : 0;
    switch (key) {
      case VK_ESCAPE:
        // Escape closes one level at a time: a sub-menu, then with a bar the first drop-down while
        // the bar stays highlighted, then the tracking itself.
        if (levels_.size() > 1) CloseFrom(levels_.size() - 1);
        else if (open && bar_ != nullptr) CloseFrom(0);
        else ended_ = true;
        return;
      case VK_MENU:
      case VK_F10:
        // Alt or F10 again leaves the menu at once.
        ended_ = true;
        return;
      case VK_LEFT:
        if (levels_.size() > 1) CloseFrom(levels_.size() - 1);
        else if (barCount > 0) Step(NextItem(barMenu_, barItem_, -1), open);
        return;
      case VK_RIGHT:
        if (open) {
          const Level& deepest = levels_.back();
          const int item = HighlightOf(deepest);
          const std::vector<MenuItem> items = Items(deepest.menu);
          // Right on a highlighted sub-menu item opens it; otherwise it moves to the next bar
          // item.
          if (item >= 0 && static_cast<std::size_t>(item) < items.size() && (items[item].flags & MF_POPUP) != 0) {
            OpenSubMenu(levels_.size() - 1, item);
            return;
          }
        }
        if (barCount > 0) Step(NextItem(barMenu_, barItem_, 1), open);
        return;
      case VK_UP:
      case VK_DOWN:
        if (!open) {
          // With no drop-down open, Up, Down and Enter open the highlighted bar item; a popup
          // without a bar ignores them.
          if (bar_ != nullptr) OpenBarItem(barItem_);
          return;
        }
        // Moves with wrap-around through NextItem; Down with nothing highlighted (-1) gives the
        // first usable item.
        SelectIn(levels_.back(), NextItem(levels_.back().menu, HighlightOf(levels_.back()), key == VK_UP ? -1 : 1));
        return;
      case VK_RETURN:
        if (!open) {
          if (bar_ != nullptr) OpenBarItem(barItem_);
          return;
        }
        Choose(levels_.size() - 1, HighlightOf(levels_.back()));
        return;
      default:
        // Virtual-key codes of letters and digits equal their uppercase characters, so the key
        // compares directly with a mnemonic letter.
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) Mnemonic(static_cast<char>(key));
        return;
    }
  }

  void Step(int item, bool open) {
    // -1 means the bar has no usable item, and nothing changes.
    if (item < 0) return;
    if (open) {
      OpenBarItem(item);
    } else {
      barItem_ = item;
      SetHighlight(bar_, item);
    }
  }

  void Mnemonic(char letter) {
    // Mnemonics search the deepest open drop-down, or the bar when none is open; the first
    // matching item wins.
    const HMENU menu = levels_.empty() ? barMenu_ : levels_.back().menu;
    const std::vector<MenuItem> items = Items(menu);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (ui::ParseMnemonic(items[i].text).letter != letter) continue;
      if (levels_.empty()) {
        if (bar_ != nullptr) OpenBarItem(static_cast<int>(i));
      } else {
        SelectIn(levels_.back(), static_cast<int>(i));
        // Choosing a sub-menu item opens it; a disabled item stays only selected.
        Choose(levels_.size() - 1, static_cast<int>(i));
      }
      return;
    }
  }

  HWND owner_;
  HWND topLevel_;
  HWND bar_;
  HMENU barMenu_;
  bool keyboard_;
  // The bar item open or highlighted; -1 before any.
  int barItem_ = -1;
  // Open drop-downs, level 0 first; each deeper level shows a sub-menu of the one before.
  std::vector<Level> levels_;
  bool ended_ = false;
  // 0 means no command; Choose sets it from a command item's id.
  UINT command_ = 0;
};

// The tracking in progress on this thread, for EndMenu.
thread_local Tracker* tActive = nullptr;

class ActiveTracker {
 public:
  // Saves whatever tracker was registered and puts it back on destruction, so every return path,
  // including a failed open in TrackPopupMenu, restores tActive.
  explicit ActiveTracker(Tracker* tracker) : previous_(std::exchange(tActive, tracker)) {}
  ~ActiveTracker() { tActive = previous_; }
  ActiveTracker(const ActiveTracker&) = delete;
  ActiveTracker& operator=(const ActiveTracker&) = delete;

 private:
  Tracker* previous_;
};

HWND TopLevelWindowOf(HWND window) {
  // TopLevelOf reads shared window state, so it runs under that state's mutex.
  std::lock_guard lock(State().mutex);
  return TopLevelOf(window);
}

// Where the drop-downs of a window's menus go: the frame it is drawn in.
HWND DropDownHost(HWND window) { return FrameHost(window); }

void SendCommand(HWND owner, UINT command) {
  // Posted, as the menu is gone by the time the command is handled.
  if (command != 0) {
    // The high word is 0 for a menu choice; TranslateAcceleratorA sends 1.
    PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(command), 0))),
                 0);
  }
}

// The window whose menu bar a key gesture opens: the window or its
// top-level window, when it has one.
HWND WindowWithBar(HWND window) {
  if (MenuBarOf(window) != nullptr) return window;
  HWND topLevel = TopLevelWindowOf(window);
  // Null when neither the window nor its top-level window has a bar.
  return MenuBarOf(topLevel) != nullptr ? topLevel : nullptr;
}

// The window that got a fresh Alt press with no other key since; an Alt release there opens the
// bar.
thread_local HWND tLoneAlt = nullptr;

}  // namespace

void TrackMenuBar(HWND window, int item, bool keyboard) {
  const HWND bar = MenuBarOf(window);
  const HMENU menu = GetMenu(window);
  // Tracking is refused while another runs on this thread, and when not on the thread's own stack.
  if (bar == nullptr || menu == nullptr || tActive != nullptr || !OnThreadsOwnStack()) return;
  // A hidden window's bar cannot be seen or clicked: tracking it would hold
  // the keyboard in a menu nobody sees until a key happened to end it.
  if (!IsWindowVisible(window)) return;
  Tracker tracker(window, DropDownHost(window), bar, menu, keyboard);
  ActiveTracker active(&tracker);
  // WM_INITMENU lets the owner update the bar's items before any of them is drawn or tested.
  SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  // An item of -1 only highlights the first bar item, as after a lone Alt; otherwise that item's
  // drop-down opens.
  if (item >= 0) tracker.OpenBarItem(item);
  else tracker.HighlightFirstBarItem();
  const UINT command = tracker.Run(bar);
  SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
  // WM_EXITMENULOOP is sent before the command, which is posted and so arrives later.
  SendCommand(window, command);
}

bool DefaultMenuMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        SendMessageA(window, WM_CLOSE, 0, 0);
        return true;
      }
      if ((wParam & 0xFFF0) != SC_KEYMENU) return false;
      // Without a bar the request is swallowed and reported as handled.
      if (MenuBarOf(window) == nullptr) return true;
      if (lParam == 0) {
        TrackMenuBar(window, -1, true);
      } else {
        // Alt and a letter: the bar item it marks, opened.
        const auto items = MenuItemsOf(GetMenu(window)).value_or(std::vector<MenuItem>{});
        // The character is uppercased so Alt+f matches the mnemonic F.
        const char letter = static_cast<char>(std::toupper(static_cast<int>(lParam & 0xFF)));
        for (std::size_t i = 0; i < items.size(); ++i) {
          if (ui::ParseMnemonic(items[i].text).letter == letter) {
            TrackMenuBar(window, static_cast<int>(i), true);
            break;
          }
        }
      }
      return true;
    case WM_SYSKEYDOWN:
      // Bit 30 of lParam is set on autorepeat; only a fresh Alt press is remembered, and any other
      // system key clears it.
      tLoneAlt = wParam == VK_MENU && (lParam & (1 << 30)) == 0 ? window : nullptr;
      return false;
    case WM_KEYDOWN:
      tLoneAlt = nullptr;
      return false;
    case WM_SYSKEYUP: {
      // F10 opens the bar on release even without an Alt press before it.
      const bool lone = (wParam == VK_MENU && tLoneAlt == window) || wParam == VK_F10;
      tLoneAlt = nullptr;
      HWND target = lone ? WindowWithBar(window) : nullptr;
      if (target == nullptr) return false;
      SendMessageA(target, WM_SYSCOMMAND, SC_KEYMENU, 0);
      return true;
    }
    case WM_SYSCHAR: {
      HWND target = WindowWithBar(window);
      // Only letters and digits become SC_KEYMENU, with the character in lParam.
      if (target == nullptr || std::isalnum(static_cast<int>(wParam & 0xFF)) == 0) return false;
      SendMessageA(target, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam & 0xFF));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace platform::user

using namespace platform::user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND window, const RECT*) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(window) || !OnThreadsOwnStack() || tActive != nullptr) {
    SetLastError(IsWindow(window) ? ERROR_INVALID_THREAD_ID : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const HWND topLevel = DropDownHost(window);
  POINT at{x, y};
  // x and y are screen coordinates; the drop-down is placed in the host's client coordinates.
  ScreenToClient(topLevel, &at);
  // With no bar and no bar menu, Left, Right and mnemonics act only inside drop-downs.
  Tracker tracker(window, topLevel, nullptr, nullptr, false);
  ActiveTracker active(&tracker);
  // TPM_NONOTIFY skips the enter, init and exit notifications.
  if ((flags & TPM_NONOTIFY) == 0) {
    SendMessageA(window, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageA(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  }
  if (!tracker.OpenDropDownAt(menu, at)) return FALSE;
  // The first drop-down itself takes capture, as there is no bar window.
  const UINT command = tracker.Run(tracker.FirstLevelWindow());
  if ((flags & TPM_NONOTIFY) == 0) SendMessageA(window, WM_EXITMENULOOP, TRUE, 0);
  // With TPM_RETURNCMD the chosen command, 0 for none, is the result and nothing is posted.
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<BOOL>(command);
  SendCommand(window, command);
  return TRUE;
}

BOOL EndMenu() {
  if (tActive == nullptr) return FALSE;
  tActive->End();
  // The WM_NULL wakes the tracker's wait so it sees ended_ without further input.
  PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
  return TRUE;
}
