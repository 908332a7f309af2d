// A decoded picture's planes turned into rows of pixels of a 16- or 32-bit
// format in one pass, such as the window's own, so that the layer copies
// the rows as they are instead of converting each pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture_decoder.h"

namespace mpeg_component {

// A pixel format: 16 or 32 bits and the channels' masks (8-8-8 in 32 bits
// as B, G, R, 0 bytes by default).
struct ScreenFormat {
  int bits = 32;  // 16 or 32
  std::uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF;
};

// The bytes of a row of the width in the format, padded to four.
std::size_t RowBytesOf(std::uint32_t width, const ScreenFormat& format);

// The picture's rows in the format, top row first, each RowBytesOf long
// (padding zero). `out` keeps its block from picture to picture.
void PlanesToPixels(const PicturePlanes& planes, const ScreenFormat& format, std::vector<std::uint8_t>* out);

}  // namespace mpeg_component
