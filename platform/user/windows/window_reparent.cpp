// SetParent: a child window moves into another window.
#include "user/painting/paint.h"
#include "user/windows/user_state.h"
#include "user/windows/window_zorder.h"
#include "win/kernel.h"

using namespace platform::user;

HWND SetParent(HWND child, HWND newParent) {
  HWND previous = nullptr;
  RECT covered{};
  bool shown = false;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    Window* record = FindWindowOrFail(child);
    if (record == nullptr) return nullptr;
    if (newParent == nullptr || (record->style & WS_CHILD) == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const Window* parentRecord = FindWindowOrFail(newParent);
    if (parentRecord == nullptr) return nullptr;
    // A window cannot lie inside itself, nor move while it or its new home
    // is being destroyed.
    if (newParent == child || IsDescendant(newParent, child) || record->destroying || parentRecord->destroying) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    previous = record->parent;
    record->parent = newParent;
    RaiseChildLocked(child);
    ++state.layoutGeneration;
    covered = record->rect;
    shown = (record->style & WS_VISIBLE) != 0;
  }
  if (shown) {
    if (previous != newParent) InvalidateRect(previous, &covered, TRUE);
    InvalidateForNewLook(child);
  }
  return previous;
}
