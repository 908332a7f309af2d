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

void FocusEvent(HWND window, bool gained) {
  EventMemory& memory = TheEventMemory();
  memory.textKey.reset();
  if (!IsShown(window)) return;
  if (gained) {
    platform::user::ActivateWindow(window);
  } else {
    platform::user::DeactivateWindow(window);
    memory.focusLost = true;
  }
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
