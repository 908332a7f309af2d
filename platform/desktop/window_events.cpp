// Desktop events about windows themselves: focus, closing, lost pictures.
#include "desktop/desktop.h"
#include "desktop/desktop_events.h"
#include "desktop/event_memory.h"
#include "desktop/present.h"
#include "user/input/desktop_input.h"

namespace platform::desktop {

EventMemory& TheEventMemory() {
  static EventMemory memory;  // the desktop thread's only
  return memory;
}

namespace {

void ChangeFocus(HWND window, bool gained) {
  if (!IsShown(window)) return;
  platform::user::NoteDesktopFocus(gained);
  if (gained) {
    platform::user::ActivateWindow(window);
  } else {
    platform::user::DeactivateWindow(window);
    TheEventMemory().focusLost = true;
  }
}

}  // namespace

void FocusEvent(HWND window, bool gained) {
  EventMemory& memory = TheEventMemory();
  memory.textKey.reset();
  // The windows told of a change may look at their messages (the program
  // drops the input waiting for it as it comes back) and so take the
  // desktop's next word: it waits until they have been told, and follows.
  if (memory.changingFocus) {
    memory.laterFocus.emplace_back(window, gained);
    return;
  }
  memory.changingFocus = true;
  ChangeFocus(window, gained);
  while (!memory.laterFocus.empty()) {
    const auto [later, laterGained] = memory.laterFocus.front();
    memory.laterFocus.pop_front();
    ChangeFocus(later, laterGained);
  }
  memory.changingFocus = false;
}

void CloseEvent(HWND window) {
  TheEventMemory().textKey.reset();
  if (IsShown(window)) PostMessageA(window, WM_CLOSE, 0, 0);
}

void ExposedEvent(HWND window) {
  TheEventMemory().textKey.reset();
  ForgetPresented(window);
}

void EndOfEvents() {
  // The application stays active while one of its windows is.
  if (std::exchange(TheEventMemory().focusLost, false)) platform::user::DeactivateApplicationIfNoneActive();
}

}  // namespace platform::desktop
