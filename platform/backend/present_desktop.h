// The presenter's side of the desktop windows.
#pragma once

#include <SDL.h>

namespace platform::backend {

// The desktop window was cleared or remade: the next look presents its
// layer window again even when its pixels did not change.
void ForgetPresentedFrame(SDL_Window* desktopWindow);

}  // namespace platform::backend
