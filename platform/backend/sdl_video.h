// SDL video inside the backend: which thread owns it and which desktop
// window shows which layer window. Everything here runs on the video thread.
#pragma once

#include <SDL.h>

#include "win/user.h"

namespace platform::backend {

// True on the thread that started SDL video.
bool IsVideoThread();
HWND WindowForDesktopId(Uint32 desktopId);
SDL_Window* DesktopWindowOf(HWND window);
// Fills the window with black until the layer draws into it.
void ClearDesktopWindow(SDL_Window* desktopWindow);

}  // namespace platform::backend
