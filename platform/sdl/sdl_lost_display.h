// The X server going away under SDL (platform/display_loss.h).
#pragma once

namespace platform::sdl {

// Once SDL has opened an X display: its loss ends the program through the
// desktop (desktop/display_loss.h) instead of Xlib's own exit.
void WatchForLostDisplay();

}  // namespace platform::sdl
