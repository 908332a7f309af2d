// Work that must run on the main thread's own stack: the layer runs modal
// loops (dialogs) only there, never on a cooperative thread's stack, where
// one would hold every other cooperative thread until it ended.
#pragma once

#include <functional>

namespace game {

// Runs the work at once on the main thread; from a cooperative thread it is
// handed to the main thread through a posted message, which its message
// loop (or any modal loop) dispatches, and the caller waits for it.
void RunOnMainStack(const std::function<void()>& work);

}  // namespace game
