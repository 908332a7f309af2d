// WM_PAINT made on demand while the queue has nothing else to give.
#include "user/painting/paint.h"
#include "user/painting/paint_state.h"

namespace platform::user {

bool TakePaintMessage(const ThreadQueue& queue, const MessageFilter& filter, std::uint32_t now, MSG* out) {
  if (!filter.AllowsMessage(WM_PAINT)) return false;
  HWND window = NextWindowToPaint(queue.threadId, filter);
  if (window == nullptr) return false;
  *out = MSG{window, WM_PAINT, 0, 0, now, POINT{}};
  return true;
}

}  // namespace platform::user
