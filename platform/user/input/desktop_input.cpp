// Input messages from the desktop.
#include "user/input/desktop_input.h"

#include "user/messages/message_queue.h"

namespace platform::user {

// Queues the message at the back of the window's queue, with the lock-key state as it was at the
// press.
void PostInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, POINT screenPoint,
                      int lockToggles) {
  PostToWindowQueue(window, message, wParam, lParam, QueueEnd::kBack, lockToggles, &screenPoint, true);
}

void WakeThreadQueue(DWORD threadId) {
  std::lock_guard lock(State().mutex);
  // An unknown thread id wakes nothing; the wake happens with the window manager's lock held.
  if (ThreadQueue* queue = QueueOf(threadId)) Wake(*queue);
}

}  // namespace platform::user
