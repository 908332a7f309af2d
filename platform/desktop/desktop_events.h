// What a desktop driver reports to the core, which turns it into the
// messages of the windows it belongs to. Drivers call these from their
// pumpEvents, on the desktop thread, one call per desktop event.
#pragma once

#include <cstdint>

#include "win/user.h"

namespace platform::desktop {

// A key of the PC keyboard as key messages carry it.
struct DesktopKey {
  BYTE virtualKey = 0;    // as in the key message (VK_SHIFT for either Shift)
  BYTE sidedKey = 0;      // VK_LSHIFT, VK_RCONTROL... for modifiers, else 0
  BYTE scanCode = 0;      // PC set 1
  bool extended = false;  // the E0-prefixed keys
};

// The desktop's modifier state at a key event.
enum KeyModifiers : unsigned {
  kShiftDown = 1,
  kCapsLockOn = 2,
  kNumLockOn = 4,
  kScrollLockOn = 8,
};

enum class MouseButton { kLeft, kRight, kMiddle };

// window: the shown top-level window the event came to; null when the
// desktop did not say (keys then go to the active window).
void KeyEvent(HWND window, const DesktopKey& key, bool down, bool repeat, unsigned modifiers);
// Text typed: it tells the character of the key-down event just before it.
void TextEvent(const char* utf8);
// Client coordinates of the window's desktop window.
void MouseMotionEvent(HWND window, int x, int y);
void MouseButtonEvent(HWND window, MouseButton button, bool down, int x, int y);
void FocusEvent(HWND window, bool gained);
// The desktop asked to close the window.
void CloseEvent(HWND window);
// The desktop lost what the window showed (the driver cleared it): the
// next look presents the window again.
void ExposedEvent(HWND window);
// Any other desktop event: text no longer belongs to the key before it.
void OtherEvent();
// After each batch of events.
void EndOfEvents();

}  // namespace platform::desktop
