// The hook chains: WH_GETMESSAGE, which every retrieved message passes, and
// WH_CALLWNDPROC, which every sent message passes before its window
// procedure.
#pragma once

#include "win/user.h"

namespace platform::user {

// Calls the calling thread's hook chain, newest hook first, for a message
// about to be returned by PeekMessageA or GetMessageA.
void RunGetMessageHooks(UINT removeFlag, MSG* msg);

// Calls the calling thread's WH_CALLWNDPROC chain for a message sent to one
// of its windows, just before the window procedure gets it.
void RunCallWndProcHooks(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool sentByThisThread);

}  // namespace platform::user
