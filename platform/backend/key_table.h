// Desktop keys (SDL scancodes, as the Linux keyboard reports them) to the
// virtual keys and PC set-1 scan codes of key messages.
#pragma once

#include <SDL.h>

#include <optional>

#include "win/user.h"

namespace platform::backend {

struct KeyCode {
  BYTE virtualKey;  // as in the key message (VK_SHIFT for either Shift)
  BYTE sidedKey;    // VK_LSHIFT, VK_RCONTROL... for modifiers, else 0
  BYTE scanCode;
  bool extended;  // the E0-prefixed keys
};

// With Num Lock off the keypad's digit keys act as the navigation keys,
// as on the original system. Keys without a virtual key give nothing.
std::optional<KeyCode> KeyCodeFor(SDL_Scancode scancode, bool numLock);

}  // namespace platform::backend
