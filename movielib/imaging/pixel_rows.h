// Row lengths of the movie library's pixel layouts; their words are read and
// written through platform/byte_fields.h. Widths and heights are unsigned 16-bit values
// everywhere, so every length here fits comfortably in std::size_t.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/byte_fields.h"

namespace movielib::imaging {

constexpr std::size_t RoundUp(std::size_t value, std::size_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Rows of a decoded image of `depth` bits per pixel: packed depths padded to
// a 32-bit word, 8 bits to 4 bytes, 16 bits to an even pixel count, 24 and
// 32 bits unpadded. 0 for a depth the library does not decode.
constexpr std::size_t SourceRowBytes(int depth, std::size_t width) {
  switch (depth) {
    case 1:
      return RoundUp(width, 32) / 8;
    case 2:
      return RoundUp(width, 16) / 4;
    case 4:
      return RoundUp(width, 8) / 2;
    case 8:
      return RoundUp(width, 4);
    case 16:
      return RoundUp(width, 2) * 2;
    case 24:
      return width * 3;
    case 32:
      return width * 4;
    default:
      return 0;
  }
}

// A device-independent bitmap row of 24 bits: blue, green, red, padded to 4.
constexpr std::size_t DibRowBytes24(std::size_t width) { return RoundUp(width * 3, 4); }

}  // namespace movielib::imaging
