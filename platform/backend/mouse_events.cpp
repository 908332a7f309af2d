// SDL mouse events to WM_MOUSEMOVE and the button messages, with double
// clicks for windows whose class asks for them.
#include <cstdlib>

#include "backend/desktop_events.h"
#include "backend/input_state.h"
#include "backend/sdl_video.h"
#include "kernel/clock.h"
#include "user/desktop_input.h"

namespace platform::backend {
namespace {

// Ties each SDL button to its virtual key and its three messages; an SDL button with no entry
// here, such as an extra side button, matches nothing in TranslateMouseButton and posts no
// message.
struct ButtonMessages {
  Uint8 button;
  BYTE virtualKey;
  UINT down, up, doubleClick;
};
constexpr ButtonMessages kButtons[] = {
    {SDL_BUTTON_LEFT, VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {SDL_BUTTON_RIGHT, VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
    {SDL_BUTTON_MIDDLE, VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
};

// Client coordinates in lParam, as two signed 16-bit numbers.
LPARAM PointLParam(int x, int y) { return MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)); }

// lParam keeps the client coordinates, while the screen point (client origin plus offset) goes to
// NoteCursor and along with the message: a client origin of (100, 50) and a click at (10, 20) give
// a screen point of (110, 70).
void PostMouseMessage(HWND window, UINT message, int x, int y) {
  const POINT origin = platform::user::ClientOriginOf(window);
  const POINT screen{origin.x + x, origin.y + y};
  NoteCursor(screen);
  platform::user::PostInputMessage(window, message, MouseKeyFlags(), PointLParam(x, y), screen, -1);
}

// Every test must pass. The elapsed time is unsigned, so it stays right when the millisecond clock
// wraps. Each axis allows half the double-click rectangle, so a width of 4 accepts 2 pixels either
// way. A window class without CS_DBLCLKS gets an ordinary down message, and the caller takes that
// click as a new first click.
bool IsDoubleClick(const std::optional<LastClick>& last, HWND window, Uint8 button, std::uint32_t now, int x,
                   int y) {
  if (!last || last->window != window || last->button != button) return false;
  if (now - last->timeMs > GetDoubleClickTime()) return false;
  if (std::abs(x - last->x) > GetSystemMetrics(SM_CXDOUBLECLK) / 2) return false;
  if (std::abs(y - last->y) > GetSystemMetrics(SM_CYDOUBLECLK) / 2) return false;
  return (platform::user::ClassStyleOf(window) & CS_DBLCLKS) != 0;
}

}  // namespace

void TranslateMouseMotion(const SDL_MouseMotionEvent& motion) {
  if (HWND window = WindowForDesktopId(motion.windowID)) PostMouseMessage(window, WM_MOUSEMOVE, motion.x, motion.y);
}

void TranslateMouseButton(const SDL_MouseButtonEvent& event, std::optional<LastClick>& lastClick) {
  HWND window = WindowForDesktopId(event.windowID);
  if (window == nullptr) return;
  for (const ButtonMessages& button : kButtons) {
    if (button.button != event.button) continue;
    const bool down = event.state == SDL_PRESSED;
    // Runs before the post, so MouseKeyFlags(), called inside PostMouseMessage, comes after the
    // button state has changed.
    NoteKeyTransition(button.virtualKey, 0, down);
    UINT message = down ? button.down : button.up;
    if (down) {
      const std::uint32_t now = platform::clock::NowMs();
      if (IsDoubleClick(lastClick, window, event.button, now, event.x, event.y)) {
        message = button.doubleClick;
        // A third click starts over.
        lastClick.reset();
      } else {
        // Only a down that is not a double click is remembered; an up leaves lastClick alone.
        lastClick = LastClick{window, event.button, now, event.x, event.y};
      }
    }
    PostMouseMessage(window, message, event.x, event.y);
    return;
  }
}

}  // namespace platform::backend
