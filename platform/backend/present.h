// Showing windows' pixels on the desktop. This header carries no SDL
// types; call it without holding the window manager's lock.
//
// A shown top-level window's backing surface, with the surfaces of its
// visible child windows laid over it where they lie (each inside its
// parent's client area; the first child made lies on top), is converted
// to 32 bits (8-bit surfaces through their palette) and drawn into its
// desktop window, scaled to fit with the aspect kept and black bars around. Only the video
// thread presents; elsewhere these do nothing.
#pragma once

#include "win/user.h"

namespace platform::backend {

// Presents the window when its pixels (or palette) changed since last time.
void PresentWindow(HWND window);
// The same for every shown top-level window of the calling thread.
void PresentChangedWindows();

}  // namespace platform::backend
