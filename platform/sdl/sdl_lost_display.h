// The X server going away under SDL (platform/display_loss.h).
#pragma once

namespace platform::sdl {

// Before SDL's video starts, when it may open an X display, and again once
// SDL has opened one: the display's loss ends the program through the
// desktop (desktop/display_loss.h) instead of Xlib's own exit.
void WatchForLostDisplay();

}  // namespace platform::sdl
