// A top-level window's menu bar: GetMenu, SetMenu, DrawMenuBar.
#include "user/menus/menu_table.h"
#include "user/menus/menu_windows.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

using namespace platform::user;

HMENU GetMenu(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  // A child's menu field is its control id, not a menu.
  if (record == nullptr || (record->style & WS_CHILD) != 0) return nullptr;
  return record->menu;
}

// A null menu passes the handle check and removes the bar. Child windows are refused because their
// menu field holds a control id.
BOOL SetMenu(HWND window, HMENU menu) {
  if (menu != nullptr && !IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindOwnWindowOrFail(window);
    if (record == nullptr) return FALSE;
    if ((record->style & WS_CHILD) != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    record->menu = menu;
  }
  // DrawMenuBar takes State().mutex itself, so it runs only after the guarded block has ended.
  // SetMenu returns DrawMenuBar's result.
  return DrawMenuBar(window);
}

BOOL DrawMenuBar(HWND window) {
  {
    std::lock_guard lock(State().mutex);
    if (FindOwnWindowOrFail(window) == nullptr) return FALSE;
  }
  // UpdateMenuBar runs without the lock held. Under the lock the handle is only checked first.
  UpdateMenuBar(window);
  return TRUE;
}
