// Test interface: the hooks installed on a thread.
#pragma once

#include <cstdint>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// How many hooks of the type (WH_GETMESSAGE, WH_CALLWNDPROC) the thread has.
int CountHooks(std::uint32_t threadId, int type);

#pragma GCC visibility pop
}  // namespace platform::test_hooks
