// SDL's keys (scancodes, as the Linux keyboard reports them) to the
// virtual keys and PC set-1 scan codes of key messages.
#pragma once

#include <SDL.h>

#include <optional>

#include "desktop/desktop_events.h"

namespace platform::sdl {

using desktop::DesktopKey;

// With Num Lock off the keypad's digit keys act as the navigation keys,
// as on the original system. Keys without a virtual key give nothing.
std::optional<DesktopKey> KeyCodeFor(SDL_Scancode scancode, bool numLock);

}  // namespace platform::sdl
