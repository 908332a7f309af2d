// The emulated screen and the windows shown on it.
//
// The primary surface is the emulated screen's pixels, while each window
// draws into its own backing surface that the desktop presents. The screen
// is kept as the composition of the shown top-level windows, each at its
// screen position, later-made windows above earlier ones: before the primary
// is read, the windows' pixels are brought onto it; after it was written,
// the changed area goes back into the windows that show it.
#pragma once

#include "gdi/region.h"
#include "win/types.h"

namespace platform::ddraw {

// The part of a window's client area, in screen coordinates, that shows on
// the screen: inside the screen and not under a later-made shown top-level
// window. Empty for a hidden or gone window.
gdi::Region VisibleScreenArea(HWND window);

// The screen's size as a rectangle at the origin.
RECT ScreenBounds();

// Brings the shown windows' pixels within area onto the screen.
void PullWindowsOntoScreen(const RECT& area);
// Copies the screen's pixels within area into the windows that show them.
void PushScreenToWindows(const RECT& area);

}  // namespace platform::ddraw
