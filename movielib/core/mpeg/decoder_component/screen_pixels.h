// The window's pixel format, and the DIB header that describes pictures
// converted to it, so that the layer copies their rows as they are instead
// of converting each pixel.
#pragma once

#include <cstdint>

#include "picture_pixels.h"
#include "win/gdi.h"

namespace mpeg_component {

// The format of the window DC's surface; 32-bit 8-8-8 for a depth of
// another size (the layer converts those).
ScreenFormat FormatOf(HDC dc);

// A DIB header of a picture of the size in the format, top row first
// (masks after it).
struct ScreenDib {
  BITMAPINFOHEADER header;
  std::uint32_t masks[3];
};
ScreenDib DibHeaderOf(std::uint32_t width, std::uint32_t height, const ScreenFormat& format);

}  // namespace mpeg_component
