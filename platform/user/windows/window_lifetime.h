// Internal steps of window destruction shared with focus handling.
#pragma once

#include "user/windows/user_state.h"

namespace platform::user {

// With State().mutex held: forgets focus and activation that lay inside
// the window's tree; true when the thread's active window was among them.
bool ForgetFocusWithin(ThreadQueue& queue, HWND window);

}  // namespace platform::user
