// Mouse events to WM_MOUSEMOVE and the button messages, with double clicks
// for windows whose class asks for them.
#include <cstdlib>

#include "desktop/desktop.h"
#include "desktop/desktop_events.h"
#include "desktop/event_memory.h"
#include "desktop/input_state.h"
#include "kernel/time/clock.h"
#include "user/input/desktop_input.h"

namespace platform::desktop {
namespace {

// Ties each mouse button to its virtual key and its down, up and double-click messages;
// MouseButtonEvent scans this table for the entry that matches.
struct ButtonMessages {
  MouseButton button;
  BYTE virtualKey;
  UINT down, up, doubleClick;
};
constexpr ButtonMessages kButtons[] = {
    {MouseButton::kLeft, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {MouseButton::kRight, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    {MouseButton::kMiddle, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
};

// Client coordinates in lParam, as two signed 16-bit numbers.
LPARAM PointLParam(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Turns client coordinates of window into a screen point, notes it as the cursor, then
// re-expresses it from the target's client origin: origin (100,50) with x=10, y=20 gives screen
// (110,70), and a target at (105,55) receives (5,15).
void PostMouseMessage(HWND window, UINT message, int x, int y) {
  const POINT origin = platform::user::ClientOriginOf(window);
  const POINT screen{origin.x + x, origin.y + y};
  NoteCursor(screen);
  // The window under the pointer, or the one holding the capture, gets the
  // message in its own coordinates.
  const HWND target = platform::user::MouseTargetFor(window, POINT{x, y});
  if (target == nullptr) return;
  // When the target is the window itself, its origin is reused rather than looked up again.
  const POINT targetOrigin = target == window ? origin : platform::user::ClientOriginOf(target);
  platform::user::PostInputMessage(target, message, MouseKeyFlags(),
                                   PointLParam(screen.x - targetOrigin.x, screen.y - targetOrigin.y), screen, -1);
}

bool IsDoubleClick(const std::optional<LastClick>& last, HWND window, MouseButton button, std::uint32_t now, int x,
                   int y) {
  if (!last || last->window != window || last->button != button) return false;
  // Unsigned subtraction still gives the elapsed time if the millisecond clock wraps between
  // clicks.
  if (now - last->timeMs > GetDoubleClickTime()) return false;
  // Each click may stray half the double-click rectangle either way: a width of 4 allows a
  // distance of up to 2.
  if (std::abs(x - last->x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2) return false;
  if (std::abs(y - last->y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2) return false;
  // Checked last, so without CS_DBLCLKS the press stays a plain down and is recorded as a new
  // first click.
  return (platform::user::ClassStyleOf(window) & CS_DBLCLKS) != 0;
}

}  // namespace

void MouseMotionEvent(HWND window, int x, int y) {
  TheEventMemory().textKey.reset();
  if (IsShown(window)) PostMouseMessage(window, WM_MOUSEMOVE, x, y);
}

void MouseButtonEvent(HWND window, MouseButton which, bool down, int x, int y) {
  EventMemory& memory = TheEventMemory();
  memory.textKey.reset();
  if (!IsShown(window)) return;
  for (const ButtonMessages& button : kButtons) {
    if (button.button != which) continue;
    // The key state changes before posting, so MouseKeyFlags already shows this press or release.
    NoteKeyTransition(button.virtualKey, 0, down);
    UINT message = down ? button.down : button.up;
    if (down) {
      const std::uint32_t now = platform::clock::NowMs();
      if (IsDoubleClick(memory.lastClick, window, which, now, x, y)) {
        message = button.doubleClick;
        // A third click starts over.
        memory.lastClick.reset();
      } else {
        // Releases leave lastClick untouched, so down, up, down still pairs.
        memory.lastClick = LastClick{window, which, now, x, y};
      }
    }
    PostMouseMessage(window, message, x, y);
    // An unmatched button posts nothing.
    return;
  }
}

}  // namespace platform::desktop
