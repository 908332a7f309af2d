// Where the emulated screen lies on the real display (or in the desktop
// window that stands for it), and where a point of the display falls on
// the emulated screen.
#pragma once

#include "desktop/desktop_driver.h"
#include "win/user.h"

namespace platform::desktop {

// The screen scaled by the largest whole factor that fits the display,
// centred, black bars around: every emulated pixel becomes an even square
// of real pixels, so one-pixel lines, text and dithered pictures stay sharp.
// A display smaller than the screen shrinks it instead, as much as it has
// to, the aspect kept.
Placement FitScreen(int screenWidth, int screenHeight, int displayWidth, int displayHeight);

// The screen point under a point of the display, for a screen placed there;
// a point on the bars goes to the nearest edge of the screen.
POINT DisplayToScreen(const Placement& placed, int screenWidth, int screenHeight, int x, int y);

}  // namespace platform::desktop
