// Where mouse messages go, and the mouse capture: SetCapture,
// ReleaseCapture, GetCapture. While a window of a thread holds the capture,
// the mouse messages meant for that thread's windows go to it, in its own
// client coordinates; otherwise to the window under the pointer.
#include "user/input/desktop_input.h"
#include "user/windows/owned_popups.h"
#include "user/windows/user_state.h"
#include "win/kernel.h"

namespace platform::user {

namespace {

// With the mutex held: the deepest visible child of window that holds the
// point (in window's client coordinates), the topmost where they overlap
// (the first made lies on top); window itself when none does.
HWND ChildAt(HWND window, POINT point) {
  for (int depth = 0; depth < 64; ++depth) {
    HWND found = nullptr;
    std::uint64_t foundOrder = 0;
    POINT foundOrigin{};
    State().windows.ForEach([&](std::uint64_t key, const Window& record) {
      if (record.parent != window || record.destroying || (record.style & WS_VISIBLE) == 0) return;
      const RECT& rect = record.rect;
      if (point.x < rect.left || point.y < rect.top || point.x >= rect.right || point.y >= rect.bottom) return;
      if (found != nullptr && record.creationOrder > foundOrder) return;
      found = ToHwnd(key);
      foundOrder = record.creationOrder;
      foundOrigin = POINT{rect.left, rect.top};
    });
    if (found == nullptr) return window;
    window = found;
    point = POINT{point.x - foundOrigin.x, point.y - foundOrigin.y};
  }
  return window;
}

}  // namespace

HWND MouseTargetFor(HWND window, POINT clientPoint) {
  std::lock_guard lock(State().mutex);
  const Window* record = FindWindowRecord(window);
  if (record == nullptr) return window;
  const ThreadQueue* queue = QueueOf(record->threadId);
  if (queue != nullptr && queue->capture != nullptr && FindWindowRecord(queue->capture) != nullptr) {
    return queue->capture;
  }
  // Over a pop-up drawn in the window's frame: that pop-up's window there.
  HWND target = nullptr;
  const std::vector<HWND> popups = ComposedPopupsOf(window);
  for (auto popup = popups.rbegin(); popup != popups.rend() && target == nullptr; ++popup) {
    const RECT& rect = FindWindowRecord(*popup)->rect;
    const POINT screen{record->rect.left + clientPoint.x, record->rect.top + clientPoint.y};
    if (screen.x >= rect.left && screen.y >= rect.top && screen.x < rect.right && screen.y < rect.bottom) {
      target = ChildAt(*popup, POINT{screen.x - rect.left, screen.y - rect.top});
    }
  }
  if (target == nullptr) target = ChildAt(window, clientPoint);
  // A disabled window takes no mouse input.
  const Window* targetRecord = FindWindowRecord(target);
  return targetRecord != nullptr && (targetRecord->style & WS_DISABLED) != 0 ? nullptr : target;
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
