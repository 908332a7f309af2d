// A surface's pixels as the desktop shows them: 0x00RRGGBB values, indexed
// formats through their colour table (the system palette where the surface
// uses it), the others through their channel masks.
#pragma once

#include <cstdint>

#include "gdi/surface.h"

namespace platform::gdi {

inline std::uint32_t ToXrgb(COLORREF colour) {
  return (std::uint32_t{GetRValue(colour)} << 16) | (std::uint32_t{GetGValue(colour)} << 8) | GetBValue(colour);
}

// Writes the surface, placed with its top left corner at origin, into the
// part area of a frame of frameWidth values a row. area is in the frame's
// coordinates and lies inside both the frame and the placed surface.
// (GDI lock held.)
void PaintXrgb(const Surface& surface, POINT origin, const RECT& area, std::uint32_t* frame, int frameWidth);

}  // namespace platform::gdi
