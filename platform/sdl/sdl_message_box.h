// Message boxes on the desktop through SDL.
#pragma once

#include "win/user.h"

namespace platform::sdl {

// The id of the button chosen; 0 when SDL could not show the box.
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type);

}  // namespace platform::sdl
