// Pictures in the pixel format of the window they are drawn into, so that
// the layer copies their rows as they are instead of converting each pixel.
#pragma once

#include <cstdint>
#include <vector>

#include "picture_decoder.h"
#include "win/gdi.h"

namespace mpeg_component {

struct ScreenFormat {
  int bits = 32;  // 16 or 32
  std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
};

// The format of the window DC's surface; 32-bit 8-8-8 for a depth of
// another size (the layer converts those).
ScreenFormat FormatOf(HDC dc);

// A DIB header of the picture in the format, top row first (masks after it).
struct ScreenDib {
  BITMAPINFOHEADER header;
  std::uint32_t masks[3];
};
ScreenDib DibHeaderOf(const RgbPicture& picture, const ScreenFormat& format);

// The picture's pixels in the format; a 32-bit 8-8-8 format takes them as
// they are (out is left empty).
void ToScreenPixels(const RgbPicture& picture, const ScreenFormat& format, std::vector<std::uint8_t>* out);

}  // namespace mpeg_component
