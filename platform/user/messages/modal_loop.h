// What the layer's modal loops (dialogs, message boxes, menu tracking)
// share. They take their messages with PeekMessageA on the calling
// thread's one queue, so message hooks, timers and the program's idle work
// keep running while they wait.
#pragma once

#include "win/user.h"

namespace platform::user {

// False on a thread running on a stack that is not the one the thread was
// started with: a cooperative thread switched in by hand. A modal loop
// there would hold every other cooperative thread until it ends.
bool OnThreadsOwnStack();

// Mouse and key messages.
bool IsInputMessage(UINT message);

// Takes the next message for a modal loop: false when the loop must end
// because WM_QUIT came (it is posted again for the outer loop). While
// nothing waits, the owner is sent WM_ENTERIDLE (why: MSGF_DIALOGBOX or
// MSGF_MENU; lParam the dialog or menu window) once, then the thread waits.
bool NextModalMessage(HWND owner, WPARAM why, HWND modal, MSG* msg);

}  // namespace platform::user
