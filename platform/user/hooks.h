// The WH_GETMESSAGE chain that every retrieved message passes.
#pragma once

#include "win/user.h"

namespace platform::user {

// Calls the calling thread's hook chain, newest hook first, for a message
// about to be returned by PeekMessageA or GetMessageA.
void RunGetMessageHooks(UINT removeFlag, MSG* msg);

}  // namespace platform::user
