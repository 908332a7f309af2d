// The focus going back to where it was once a modal window that took it
// is gone, as Windows activates the window that was active before a dialog
// box, which gives the focus back to its control.
#pragma once

#include "win/user.h"

namespace platform::user {

// Gives window the focus when no window of the calling thread has it: at
// once while the thread's active window holds it, else when that window is
// activated again. Call without the window manager's lock.
void ReturnFocusTo(HWND window);

}  // namespace platform::user
