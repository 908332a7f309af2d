// Which SDL window shows which layer window. On the desktop thread only.
#pragma once

#include <SDL.h>

#include "win/user.h"

namespace platform::sdl {

HWND WindowForDesktopId(Uint32 desktopId);
SDL_Window* DesktopWindowOf(HWND window);

}  // namespace platform::sdl
