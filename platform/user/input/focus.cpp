// Activation and keyboard focus: SetFocus, GetFocus, GetActiveWindow,
// SetForegroundWindow, GetForegroundWindow, and the activation changes the
// desktop reports.
#include <utility>
#include <vector>

#include "user/input/desktop_input.h"
#include "user/input/focus_return.h"
#include "user/painting/paint.h"
#include "user/windows/owned_popups.h"
#include "user/windows/process_windows.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {
namespace {

// With the mutex held: a remembered window that still exists, else null.
HWND Live(HWND window) { return FindWindowRecord(window) != nullptr ? window : nullptr; }

void SendToAll(const std::vector<HWND>& windows, UINT message, WPARAM wParam) {
  for (HWND window : windows) SendMessageA(window, message, wParam, 0);
}

// Without the mutex: a window still there, shown and enabled.
bool CanTakeFocus(HWND window) {
  return window != nullptr && IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

}  // namespace

void ActivateWindow(HWND window) {
  HWND topLevel = nullptr;
  HWND previous = nullptr;
  bool focusInside = false;
  HWND focusBack = nullptr;
  std::vector<HWND> applicationWindows;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    ThreadQueue& queue = CurrentQueue();
    const Window* record = FindWindowRecord(window);
    if (record == nullptr || record->threadId != queue.threadId) return;
    topLevel = TopLevelOf(window);
    if (Live(queue.active) == topLevel) return;
    previous = Live(queue.active);
    queue.active = topLevel;
    state.foreground = topLevel;
    if (!state.applicationActive) {
      state.applicationActive = true;
      applicationWindows = TopLevelWindowsOf(queue.threadId);
    }
    const HWND focus = Live(queue.focus);
    focusInside = focus != nullptr && (focus == topLevel || IsDescendant(focus, topLevel));
    const HWND remembered = Live(std::exchange(queue.focusWhenInactive, nullptr));
    if (remembered != nullptr && FrameHostLocked(remembered) == topLevel) focusBack = remembered;
  }
  SendToAll(applicationWindows, WM_ACTIVATEAPP, TRUE);
  // The application comes back in front of the others, whose windows may
  // have covered all of its own: they are painted again, as what another
  // application's window uncovers is. Activation is the moment a program
  // blanks its windows (a display mode changed meanwhile), so the paint
  // comes after that.
  for (HWND each : applicationWindows) InvalidateForNewLook(each);
  if (previous != nullptr) SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(topLevel));
  SendMessageA(topLevel, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
  if (focusInside) return;
  // The control that had the focus when the window went away has it again,
  // as a dialog box gives it back to its control: a box the window shows
  // takes the keys again.
  if (!CanTakeFocus(focusBack)) focusBack = topLevel;
  SetFocus(focusBack);
}

void DeactivateWindow(HWND window) {
  HWND topLevel = nullptr;
  HWND focus = nullptr;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    ThreadQueue& queue = CurrentQueue();
    // The desktop's window shows the pop-ups drawn in its frame as well (a
    // menu bar's window): the active one among them goes with it.
    const HWND active = Live(queue.active);
    const HWND host = FrameHostLocked(window);
    if (host == nullptr || active == nullptr || FrameHostLocked(active) != host) return;
    topLevel = active;
    queue.active = nullptr;
    if (state.foreground == topLevel) state.foreground = nullptr;
    focus = Live(queue.focus);
    queue.focus = nullptr;
    queue.focusWhenInactive = focus;
  }
  SendMessageA(topLevel, WM_ACTIVATE, WA_INACTIVE, 0);
  if (focus != nullptr) SendMessageA(focus, WM_KILLFOCUS, 0, 0);
}

void DeactivateApplicationIfNoneActive() {
  std::vector<HWND> applicationWindows;
  {
    UserState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.applicationActive) return;
    for (const auto& [threadId, queue] : state.queues) {
      if (Live(queue->active) != nullptr) return;
    }
    state.applicationActive = false;
    applicationWindows = TopLevelWindowsOf(CurrentQueue().threadId);
  }
  SendToAll(applicationWindows, WM_ACTIVATEAPP, FALSE);
}

void NoteDesktopFocus(bool onProgram) {
  std::lock_guard lock(State().mutex);
  State().desktopFocusElsewhere = !onProgram;
}

void ReturnFocusTo(HWND window) {
  {
    std::lock_guard lock(State().mutex);
    ThreadQueue& queue = CurrentQueue();
    if (Live(window) == nullptr || Live(queue.focus) != nullptr) return;
    const HWND active = Live(queue.active);
    if (active == nullptr || FrameHostLocked(window) != active) {
      // Away: it gets the focus when the program comes back, unless a
      // window still there had it when the program went.
      if (Live(queue.focusWhenInactive) == nullptr) queue.focusWhenInactive = window;
      return;
    }
  }
  if (CanTakeFocus(window)) SetFocus(window);
}

HWND KeyboardTargetWithin(HWND topLevel) {
  std::lock_guard lock(State().mutex);
  const HWND focus = Live(CurrentQueue().focus);
  // The focus may lie in a pop-up drawn in the window's frame.
  if (focus != nullptr && FrameHostLocked(focus) == topLevel) return focus;
  return topLevel;
}

}  // namespace platform::user

using namespace platform::user;

HWND SetFocus(HWND window) {
  HWND previous = nullptr;
  HWND topLevel = nullptr;
  bool activate = false;
  {
    std::lock_guard lock(State().mutex);
    ThreadQueue& queue = CurrentQueue();
    previous = Live(queue.focus);
    if (window != nullptr) {
      if (FindOwnWindowOrFail(window) == nullptr) return nullptr;
      topLevel = TopLevelOf(window);
      activate = Live(queue.active) != topLevel;
      // The program is behind another program's window: the focus does not
      // bring it to the front (a box it shows meanwhile, the session
      // ending). The window gets the focus when the program comes back.
      if (activate && Live(queue.active) == nullptr && State().desktopFocusElsewhere) {
        queue.focusWhenInactive = window;
        return previous;
      }
    }
  }
  if (window == previous) return previous;
  // Focus goes into the active window, so its top-level window is
  // activated first.
  if (activate) ActivateWindow(topLevel);
  {
    std::lock_guard lock(State().mutex);
    ThreadQueue& queue = CurrentQueue();
    previous = Live(queue.focus);
    if (window != nullptr && FindWindowRecord(window) == nullptr) return previous;
    if (window == previous) return previous;
    queue.focus = window;
  }
  if (previous != nullptr) SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window != nullptr) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() {
  std::lock_guard lock(State().mutex);
  return Live(CurrentQueue().focus);
}

HWND GetActiveWindow() {
  std::lock_guard lock(State().mutex);
  return Live(CurrentQueue().active);
}

BOOL SetForegroundWindow(HWND window) {
  if (IsForeignWindow(window)) return RaiseForeignWindow(window) ? TRUE : FALSE;
  DWORD owner = 0;
  {
    std::lock_guard lock(State().mutex);
    const Window* record = FindWindowOrFail(window);
    if (record == nullptr) return FALSE;
    owner = record->threadId;
    if (owner != CurrentQueue().threadId) {
      // Another thread's window: it becomes the foreground window and is
      // activated when its own thread's desktop says so.
      State().foreground = TopLevelOf(window);
      return TRUE;
    }
  }
  ActivateWindow(window);
  return TRUE;
}

HWND GetForegroundWindow() {
  std::lock_guard lock(State().mutex);
  return Live(State().foreground);
}
