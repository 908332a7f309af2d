// Mouse capture: SetCapture, ReleaseCapture, GetCapture. While a window of a
// thread holds the capture, the mouse messages meant for that thread's
// windows go to it, in its own client coordinates.
#include "user/desktop_input.h"
#include "user/user_state.h"
#include "win/kernel.h"

namespace platform::user {

HWND MouseTargetFor(HWND window) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return window;
  const ThreadQueue* queue = QueueOf(record->threadId);
  if (queue == nullptr || queue->capture == nullptr || FindWindowRecord(queue->capture) == nullptr) return window;
  return queue->capture;
}

}  // namespace platform::user

using namespace platform::user;

HWND SetCapture(HWND window) {
  std::lock_guard lock(State().mutex);
  if (FindOwnWindowOrFail(window) == nullptr) return nullptr;
  ThreadQueue& queue = CurrentQueue();
  HWND previous = FindWindowRecord(queue.capture) != nullptr ? queue.capture : nullptr;
  queue.capture = window;
  return previous;
}

BOOL ReleaseCapture() {
  std::lock_guard lock(State().mutex);
  CurrentQueue().capture = nullptr;
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard lock(State().mutex);
  const ThreadQueue& queue = CurrentQueue();
  return FindWindowRecord(queue.capture) != nullptr ? queue.capture : nullptr;
}
