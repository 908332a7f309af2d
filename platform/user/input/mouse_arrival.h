// What happens as a mouse message from the desktop is taken from the queue,
// before the program sees it: the window under the pointer may set the
// cursor (WM_SETCURSOR), and a press on a window that is not active asks it
// whether the press activates it and whether the press goes through
// (WM_MOUSEACTIVATE).
#pragma once

#include "win/user.h"

namespace platform::user {

// Call without the window manager's lock on the thread that took the
// message. False when the window's answer drops the message.
bool MouseInputArrives(const MSG& msg);

}  // namespace platform::user
