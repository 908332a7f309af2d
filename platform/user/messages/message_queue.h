// Posting into the per-thread queues.
#pragma once

#include "user/windows/user_state.h"

namespace platform::user {

// With State().mutex held: queues a message for its thread and wakes it.
// At the front go the characters made from a key just retrieved, so they
// come before the input behind that key.
enum class QueueEnd { kBack, kFront };
void Enqueue(ThreadQueue& queue, const MSG& msg, int lockToggles, QueueEnd end, bool fromDesktop = false);

// Posts to the queue of the window's thread (null window: the calling
// thread's own queue).
BOOL PostToWindowQueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam, QueueEnd end,
                       int lockToggles = -1, const POINT* screenPoint = nullptr, bool fromDesktop = false);

}  // namespace platform::user
