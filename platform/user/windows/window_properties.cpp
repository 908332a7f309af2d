// Reading and changing windows: visibility, geometry, parents, long values,
// enumeration and search.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "user/input/desktop_input.h"
#include "user/painting/paint.h"
#include "user/windows/names.h"
#include "user/windows/owned_popups.h"
#include "user/windows/process_windows.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

BOOL HasStyle(HWND window, DWORD style) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  return record != nullptr && (record->style & style) != 0 ? TRUE : FALSE;
}

// With the mutex held: the minimised or maximised state a show command
// leaves; commands that only show or hide keep it.
void ApplyShowState(Window& record, int command) {
  switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      record.style = (record.style | WS_MINIMIZE) & ~WS_MAXIMIZE;
      break;
    case SW_SHOWMAXIMIZED:
      record.style = (record.style | WS_MAXIMIZE) & ~WS_MINIMIZE;
      break;
    case SW_SHOWNORMAL:
      record.style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
      break;
    default:
      break;
  }
}

// With the mutex held: the window's top-left corner on the screen.
POINT ScreenOrigin(HWND window) {
  POINT origin{0, 0};
  for (const Window* record = FindWindowRecord(window); record != nullptr;
       record = FindWindowRecord(record->parent)) {
    origin.x += record->rect.left;
    origin.y += record->rect.top;
    if (record->parent == nullptr) break;
  }
  return origin;
}

// With the mutex held: the pop-up moves by whole offsets to lie inside the
// host's client area on the screen (its top-left corner first).
void KeepInsideHost(Window& popup, HWND host) {
  const Window* hostRecord = FindWindowRecord(host);
  if (hostRecord == nullptr) return;
  const RECT& area = hostRecord->rect;
  RECT& rect = popup.rect;
  const int dx = std::max(static_cast<int>(area.left), std::min(static_cast<int>(rect.left), static_cast<int>(area.right) - Width(rect))) - rect.left;
  const int dy = std::max(static_cast<int>(area.top), std::min(static_cast<int>(rect.top), static_cast<int>(area.bottom) - Height(rect))) - rect.top;
  rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

bool ClassNameMatches(const WindowClass& windowClass, LPCSTR className) {
  if (className == nullptr) return true;
  if (IsIntegerAtom(className)) return windowClass.atom == IntegerAtomOf(className);
  return EqualsIgnoreCase(windowClass.name, className);
}

}  // namespace

UINT ClassStyleOf(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  return record != nullptr ? record->windowClass->style : 0;
}

HCURSOR ClassCursorOf(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  return record != nullptr ? record->windowClass->cursor : nullptr;
}

POINT ClientOriginOf(HWND window) {
  std::lock_guard lock(State().mutex);
  return ScreenOrigin(window);
}

}  // namespace platform::user

using namespace platform::user;

BOOL ShowWindow(HWND window, int command) {
  const bool show = command != SW_HIDE;
  // Another program's window: that program shows it.
  if (IsForeignWindow(window)) return show && RaiseForeignWindow(window) ? TRUE : FALSE;
  bool wasVisible = false;
  bool owned = false;
  HWND parent = nullptr;
  RECT place{};
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowOrFail(window);
    if (record == nullptr) return FALSE;
    wasVisible = (record->style & WS_VISIBLE) != 0;
    owned = record->threadId == CurrentQueue().threadId;
    parent = record->parent;
    place = record->rect;
    ApplyShowState(*record, command);
  }
  if (wasVisible == show) return wasVisible ? TRUE : FALSE;
  // A hidden child uncovers its parent, which paints that place again.
  if (!show && parent != nullptr) InvalidateRect(parent, &place, TRUE);

  SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  std::string title;
  RECT rect{};
  bool topLevel = false;
  bool composed = false;
  bool wasActive = false;
  bool seen = true;
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowRecord(window);
    if (record == nullptr) return wasVisible ? TRUE : FALSE;
    record->style = show ? (record->style | WS_VISIBLE) : (record->style & ~WS_VISIBLE);
    ++State().layoutGeneration;
    composed = IsComposedPopup(*record);
    // An owned pop-up shows in its owner's frame, moved inside it.
    if (show && composed) KeepInsideHost(*record, FrameHostLocked(window));
    title = record->text;
    rect = record->rect;
    topLevel = record->parent == nullptr;
    if (!show && owned) {
      ThreadQueue& queue = CurrentQueue();
      wasActive = queue.active == window;
    }
  }
  if (topLevel && !composed) {
    if (show) {
      seen = platform::desktop::ShowTopLevel(window, title.c_str(), Width(rect), Height(rect));
    } else {
      platform::desktop::HideTopLevel(window);
    }
  }
  if (show) InvalidateForNewLook(window);
  // Showing a top-level window activates it; hiding the active one leaves
  // the thread without an active window.
  if (show && topLevel && owned) ActivateWindow(window);
  // A window no one can see is not offered: a copy of the program started
  // next would hand over to it and end.
  if (show && topLevel && owned && seen) OfferWindowsToOtherProcesses();
  if (wasActive) {
    DeactivateWindow(window);
    DeactivateApplicationIfNoneActive();
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  for (; record != nullptr; record = FindWindowRecord(record->parent)) {
    if (!(record->style & WS_VISIBLE)) return FALSE;
    if (record->parent == nullptr) break;
  }
  return TRUE;
}

namespace platform::user {

HWND FindLocalWindow(LPCSTR className, LPCSTR windowName) {
  std::lock_guard lock(State().mutex);
  HWND found = nullptr;
  std::uint64_t foundOrder = 0;
  State().windows.ForEach([&](std::uint64_t key, const Window& window) {
    if (window.parent != nullptr || window.destroying) return;
    if (!ClassNameMatches(*window.windowClass, className)) return;
    if (windowName != nullptr && !EqualsIgnoreCase(window.text, windowName)) return;
    if (found == nullptr || window.creationOrder < foundOrder) {
      found = ToHwnd(key);
      foundOrder = window.creationOrder;
    }
  });
  return found;
}

}  // namespace platform::user

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  if (HWND found = FindLocalWindow(className, windowName)) return found;
  return FindWindowInOtherProcesses(className, windowName);
}

HWND GetParent(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr) return nullptr;
  if (record->style & WS_CHILD) return record->parent;
  // A pop-up window answers with its owner, as on the original system.
  if (record->style & WS_POPUP) return record->owner;
  return nullptr;
}

BOOL IsChild(HWND parent, HWND child) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(child);
  if (record == nullptr || FindWindowRecord(parent) == nullptr) return FALSE;
  // Only child windows count: an owned pop-up is no child of its owner.
  for (; record != nullptr && (record->style & WS_CHILD) != 0; record = FindWindowRecord(record->parent)) {
    if (record->parent == parent) return TRUE;
  }
  return FALSE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr) return 0;
  if (processId != nullptr) *processId = GetCurrentProcessId();
  return record->threadId;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  // The desktop draws any frame outside the window, so the client area is
  // the whole window.
  *rect = RECT{0, 0, Width(record->rect), Height(record->rect)};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowOrFail(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  const POINT origin = ScreenOrigin(window);
  *rect = RECT{origin.x, origin.y, origin.x + Width(record->rect), origin.y + Height(record->rect)};
  return TRUE;
}

namespace {

// A point moved by the client area's screen position, times sign.
BOOL OffsetByClientOrigin(HWND window, POINT* point, int sign) {
  std::lock_guard lock(State().mutex);
  if (FindWindowOrFail(window) == nullptr || point == nullptr) return FALSE;
  const POINT origin = ScreenOrigin(window);
  // A point near the end of the range wraps round, as 32-bit sums do.
  const auto moved = [sign](LONG value, LONG by) {
    return static_cast<LONG>(static_cast<long long>(value) + static_cast<long long>(sign) * by);
  };
  point->x = moved(point->x, origin.x);
  point->y = moved(point->y, origin.y);
  return TRUE;
}

}  // namespace

BOOL ClientToScreen(HWND window, POINT* point) { return OffsetByClientOrigin(window, point, 1); }
BOOL ScreenToClient(HWND window, POINT* point) { return OffsetByClientOrigin(window, point, -1); }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  bool moved = false;
  bool resized = false;
  bool shownTopLevel = false;
  HWND shownInParent = nullptr;
  RECT before{};
  {
    std::lock_guard lock(State().mutex);
    Window* record = FindWindowOrFail(window);
    if (record == nullptr) return FALSE;
    moved = record->rect.left != x || record->rect.top != y;
    resized = Width(record->rect) != width || Height(record->rect) != height;
    before = record->rect;
    record->rect = RECT{x, y, x + width, y + height};
    ++State().layoutGeneration;
    shownTopLevel = record->parent == nullptr && (record->style & WS_VISIBLE);
    if (record->parent != nullptr && (record->style & WS_VISIBLE) != 0) shownInParent = record->parent;
  }
  if (resized && shownTopLevel) platform::desktop::SetTopLevelSize(window, width, height);
  // A shown child that moves or shrinks uncovers part of its parent, which
  // paints its old place again.
  if (shownInParent != nullptr && (moved || resized)) InvalidateRect(shownInParent, &before, TRUE);
  if (moved) SendMessageA(window, WM_MOVE, 0, MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
  // A new size means new pixels (the backing surface starts afresh), so
  // the whole window is painted again whatever repaint says.
  if (resized) InvalidateForNewLook(window);
  if (resized) {
    SendMessageA(window, WM_SIZE, 0, MAKELONG(static_cast<WORD>(width), static_cast<WORD>(height)));
  }
  return TRUE;
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return FALSE;
  HWND parent = GetParent(window);
  POINT at{rect.left, rect.top};
  // A child's position is its parent's client coordinates.
  if (parent != nullptr) ScreenToClient(parent, &at);
  if ((flags & SWP_NOMOVE) == 0) at = POINT{x, y};
  const int newWidth = (flags & SWP_NOSIZE) != 0 ? rect.right - rect.left : width;
  const int newHeight = (flags & SWP_NOSIZE) != 0 ? rect.bottom - rect.top : height;
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
      !MoveWindow(window, at.x, at.y, newWidth, newHeight, TRUE)) {
    return FALSE;
  }
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOW);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
  return TRUE;
}

namespace {

// The window's own bytes at a non-negative index: null, with the error set,
// when the word does not lie wholly inside them.
std::uint8_t* ExtraWordOrFail(Window& record, int index) {
  if (static_cast<std::size_t>(index) + sizeof(LONG_PTR) > record.extraBytes.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  return record.extraBytes.data() + index;
}

}  // namespace

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  std::lock_guard lock(State().mutex);
  Window* record = FindWindowOrFail(window);
  if (record == nullptr) return 0;
  if (index >= 0) {
    const std::uint8_t* word = ExtraWordOrFail(*record, index);
    LONG_PTR value = 0;
    if (word != nullptr) std::memcpy(&value, word, sizeof value);
    return value;
  }
  switch (index) {
    case GWL_WNDPROC:
      return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWL_STYLE:
      return static_cast<LONG_PTR>(record->style);
    case GWL_USERDATA:
      return record->userData;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  std::lock_guard lock(State().mutex);
  Window* record = FindWindowOrFail(window);
  if (record == nullptr) return 0;
  LONG_PTR previous = 0;
  if (index >= 0) {
    std::uint8_t* word = ExtraWordOrFail(*record, index);
    if (word == nullptr) return 0;
    std::memcpy(&previous, word, sizeof previous);
    std::memcpy(word, &value, sizeof value);
    return previous;
  }
  switch (index) {
    case GWL_WNDPROC:
      // A window always has a procedure to call.
      if (value == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      previous = reinterpret_cast<LONG_PTR>(record->procedure);
      record->procedure = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_STYLE:
      previous = static_cast<LONG_PTR>(record->style);
      record->style = static_cast<DWORD>(value);
      ++State().layoutGeneration;
      break;
    case GWL_USERDATA:
      previous = record->userData;
      record->userData = value;
      break;
    default:
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
  return previous;
}

namespace {

BOOL EnumerateTopLevel(DWORD threadId, WNDENUMPROC callback, LPARAM param, bool emptyFails) {
  if (callback == nullptr) return FALSE;
  std::vector<HWND> windows;
  {
    std::lock_guard lock(State().mutex);
    windows = TopLevelWindowsOf(threadId);
  }
  if (windows.empty() && emptyFails) return FALSE;
  for (HWND window : windows) {
    // A window the callback destroyed is not reported.
    if (!IsWindow(window)) continue;
    if (!callback(window, param)) return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param) {
  if (threadId == kAnyThread) return FALSE;
  return EnumerateTopLevel(threadId, callback, param, true);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) { return EnumerateTopLevel(kAnyThread, callback, param, false); }

BOOL IsIconic(HWND window) { return HasStyle(window, WS_MINIMIZE); }

BOOL IsZoomed(HWND window) { return HasStyle(window, WS_MAXIMIZE); }
