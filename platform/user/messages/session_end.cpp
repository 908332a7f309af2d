// The end of the session, asked of the windows of the desktop's thread.
#include <vector>

#include "user/input/desktop_input.h"
#include "user/windows/user_state.h"

namespace platform::user {

void EndSession() {
  std::vector<HWND> windows;
  {
    std::lock_guard lock(State().mutex);
    windows = TopLevelWindowsOf(CurrentQueue().threadId);
  }
  std::vector<HWND> asked;
  bool ending = true;
  for (HWND window : windows) {
    if (!IsWindow(window)) continue;  // gone while another was asked
    asked.push_back(window);
    if (SendMessageA(window, WM_QUERYENDSESSION, 0, 0) == FALSE) {
      ending = false;
      break;
    }
  }
  for (HWND window : asked) {
    if (IsWindow(window)) SendMessageA(window, WM_ENDSESSION, ending ? TRUE : FALSE, 0);
  }
}

}  // namespace platform::user
