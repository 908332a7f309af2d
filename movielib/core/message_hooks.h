// The two hooks every client thread gets: one on the messages the thread
// retrieves (the scheduler's wake-up), one on the messages sent to its
// windows (windows going away, system palette changes).
#pragma once

#include "win/user.h"

namespace cincore {

// Installs both hooks on the calling thread; either may be null on failure.
void InstallClientHooks(HHOOK* getMessageHook, HHOOK* callWndProcHook);
// Removes both hooks and clears both handles.
void RemoveClientHooks(HHOOK* getMessageHook, HHOOK* callWndProcHook);

LRESULT GetMessageHook(int code, WPARAM wParam, LPARAM lParam);
LRESULT CallWndProcHook(int code, WPARAM wParam, LPARAM lParam);

}  // namespace cincore
