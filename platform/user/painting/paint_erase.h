// Drawing helpers shared by the painting calls.
#pragma once

#include "gdi/region.h"
#include "win/gdi.h"
#include "win/user.h"

namespace platform::user {

// Restricts what the DC draws to area (device coordinates of the window).
void ClipDcTo(HDC dc, const platform::gdi::Region& area);
// Sends WM_ERASEBKGND with dc; true when the window erased its background.
bool SendEraseBackground(HWND window, HDC dc);
// Erases area through a window DC of its own.
void EraseInWindowDc(HWND window, const platform::gdi::Region& area);

}  // namespace platform::user
