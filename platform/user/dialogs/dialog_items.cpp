// A dialog's controls: GetDlgItem, GetDlgCtrlID, their texts, messages to
// them, the tab order, and dialog units.
#include <algorithm>

#include "user/dialogs/dialog_layout.h"
#include "user/dialogs/dialogs.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {

// Returns the dialog's direct children that are not being destroyed, sorted by creation order
// after the state lock is released. A null dialog gives an empty list. This order serves as the
// tab order and the order in which mnemonics and ids are searched.
std::vector<HWND> DialogChildren(HWND dialog) {
  std::vector<std::pair<std::uint64_t, HWND>> children;
  {
    std::lock_guard lock(State().mutex);
    State().windows.ForEach([&](std::uint64_t key, const Window& record) {
      if (record.parent == dialog && dialog != nullptr && !record.destroying) {
        children.emplace_back(record.creationOrder, ToHwnd(key));
      }
    });
  }
  std::sort(children.begin(), children.end());
  std::vector<HWND> ordered;
  for (const auto& [order, window] : children) ordered.push_back(window);
  return ordered;
}

bool IsWithin(HWND window, HWND ancestor) {
  std::lock_guard lock(State().mutex);
  return window != nullptr && ancestor != nullptr && IsDescendant(window, ancestor);
}

}  // namespace platform::user

using namespace platform::user;

// The first child in creation order with a matching id wins, so duplicate ids hide the later
// controls.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND child : DialogChildren(dialog)) {
    if (GetDlgCtrlID(child) == id) return child;
  }
  SetLastError(IsWindow(dialog) ? ERROR_CONTROL_ID_NOT_FOUND : ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  // A child's "menu" is its id.
  if (record == nullptr || (record->style & WS_CHILD) == 0) return 0;
  // Only the low 16 bits are kept, matching the item.id & 0xFFFF stored at creation. So -1 reads
  // back as 65535, and GetDlgItem(dialog, -1) matches no control.
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(record->menu) & 0xFFFF);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) {
    // The buffer is emptied only when it exists and has room.
    if (text != nullptr && size > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(item, text, size));
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

// Stops are the visible, enabled children with WS_TABSTOP, in creation order. An unknown or null
// control gives the first stop, or the last when going back. The order wraps: with three stops,
// forward from index 2 gives 0, and back from 0 gives (0+3-1)%3 = 2.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND child : DialogChildren(dialog)) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(child, GWL_STYLE));
    if ((style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0) stops.push_back(child);
  }
  if (stops.empty()) return nullptr;
  const auto at = std::find(stops.begin(), stops.end(), control);
  if (at == stops.end()) return previous ? stops.back() : stops.front();
  const std::size_t index = static_cast<std::size_t>(at - stops.begin());
  const std::size_t count = stops.size();
  return stops[previous ? (index + count - 1) % count : (index + 1) % count];
}

// The dialog is only checked to exist, because the units are fixed. For example, right 40 maps to
// 60 pixels and bottom 16 maps to 26.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (rect == nullptr || !IsWindow(dialog)) return FALSE;
  *rect = RECT{DialogUnitsToPixelsX(rect->left), DialogUnitsToPixelsY(rect->top), DialogUnitsToPixelsX(rect->right),
               DialogUnitsToPixelsY(rect->bottom)};
  return TRUE;
}
