// Drawing places of a movie: the window DC set up for one rectangle of the
// window, and the growing of a region by a rectangle.
#pragma once

#include "win/gdi.h"
#include "win/types.h"
#include "win/user.h"

namespace movielib::core {

// A cached DC of the window whose origin is the rectangle's top-left corner
// and which is clipped to the rectangle; the rectangle is moved to the
// origin in place. Returns the clip's region type; the DC is handed out
// (and must go back with ReleaseDC) only when the clipped area is not empty,
// otherwise *dc is null.
int GetMovieDC(HWND window, RECT* rect, HDC* dc);

// Sets the scratch region to the rectangle and adds it to the region;
// returns the combined region's type.
int AddRectToRegion(HRGN region, HRGN scratch, const RECT* rect);

}  // namespace movielib::core
