// Which desktop this program's windows go to, known before the desktop
// opens.
#pragma once

#include <string>

namespace platform::desktop {

// The desktop as a name that can be part of a file name: the X display
// without its screen number (":0.1" and ":0" are one desktop), the Wayland
// display when SDL is asked for Wayland or there is no X display, or
// "headless" when the windows go to no desktop at all (every headless
// program of the user shares that one). Read from the environment.
std::string DesktopIdentity();

}  // namespace platform::desktop
