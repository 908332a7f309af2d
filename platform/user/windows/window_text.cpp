// The window text and the calls that read or set it.
#include "user/windows/window_text.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "user/windows/user_state.h"

namespace platform::user {

// The text is copied into a local string under the state mutex, and the desktop title is set only
// after the lock is released. A null text is stored as an empty string, and an unknown handle
// changes nothing. Only a visible top-level window, one with no parent and with WS_VISIBLE set,
// has its new title passed on to the desktop.
void StoreWindowText(HWND window, LPCSTR text) {
  std::string title;
  bool shown = false;
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowRecord(window);
    if (record == nullptr) return;
    record->text = text != nullptr ? text : "";
    title = record->text;
    shown = record->parent == nullptr && (record->style & WS_VISIBLE);
  }
  if (shown) platform::desktop::SetTopLevelTitle(window, title.c_str());
}

// For example, text "Title" with size 3 copies "Ti", puts the zero at index 2 and returns 2. An
// unknown window gets only the zero and returns 0.
int CopyWindowText(HWND window, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  const std::size_t count =
      record != nullptr ? std::min(record->text.size(), static_cast<std::size_t>(size - 1)) : 0;
  if (count > 0) std::memcpy(buffer, record->text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

// Gives the stored length without a terminating zero, and 0 for an unknown handle.
int WindowTextLength(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  return record != nullptr ? static_cast<int>(record->text.size()) : 0;
}

}  // namespace platform::user

using namespace platform::user;

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) {
    return FALSE;
  }
  // The text goes through WM_SETTEXT, so the window procedure sees it and its answer decides the
  // result.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (text == nullptr || size <= 0) return 0;
  // The buffer is emptied first, so a read that fails, for example on a bad handle, leaves an
  // empty string rather than the old contents.
  text[0] = '\0';
  // A window of another thread is read directly, so that a thread busy
  // elsewhere cannot hold the caller up.
  if (!IsOwnedByCallingThread(window)) return CopyWindowText(window, text, size);
  // For a window of the calling thread the result is whatever the procedure answers to WM_GETTEXT,
  // with the buffer size passed in wParam.
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text)));
}
