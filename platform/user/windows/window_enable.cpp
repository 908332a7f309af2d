// EnableWindow and IsWindowEnabled: a disabled window takes no input.
#include "user/windows/user_state.h"

using namespace platform::user;

// Returns whether the window was disabled before the call, not success, so a missing window also
// gives FALSE.
BOOL EnableWindow(HWND window, BOOL enable) {
  bool wasDisabled = false;
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowOrFail(window);
    if (record == nullptr) return FALSE;
    wasDisabled = (record->style & WS_DISABLED) != 0;
    // Nothing changes when the window is already in the asked state: disabling a disabled window
    // gives wasDisabled true == !FALSE, returning TRUE with no WM_ENABLE.
    if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
    record->style = enable ? (record->style & ~WS_DISABLED) : (record->style | WS_DISABLED);
    ThreadQueue* queue = QueueOf(record->threadId);
    // A disabled window gives up the keyboard and the mouse.
    if (!enable && queue != nullptr) {
      if (queue->focus != nullptr && (queue->focus == window || IsDescendant(queue->focus, window))) queue->focus = nullptr;
      if (queue->capture == window) queue->capture = nullptr;
    }
  }
  // Sent after the lock is released, so the window procedure runs without it held, and only for
  // the calling thread's own windows.
  if (IsOwnedByCallingThread(window)) SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  // A missing window counts as not enabled.
  return record != nullptr && (record->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}
