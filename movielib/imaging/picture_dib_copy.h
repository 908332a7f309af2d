// Putting a part drawn offscreen onto a palette device. The offscreen
// bitmap has the screen's format: on a palette screen its pixels are
// indexes into the system palette as the offscreen context saw it. A
// plain blit would hand the target those indexes as they are; read out as
// a DIB with their colours instead, the target maps each colour into its
// own palette.
#pragma once

#include <cstdint>

#include "win/gdi.h"

namespace movielib::imaging {

// Copies the whole bitmap, selected into the offscreen context, to (x, y)
// of the target at its own size. 0 (also when the bitmap cannot be read
// out: nothing is copied then), -2034 when no palette can be built from
// the system palette, -108 when memory runs out. The contexts keep the
// palettes they had.
std::int32_t CopyThroughDib(HDC target, HDC offscreen, HBITMAP bitmap, int x, int y);

}  // namespace movielib::imaging
