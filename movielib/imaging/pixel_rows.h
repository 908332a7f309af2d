// Row lengths of the movie library's pixel layouts, and the big-endian word
// reads of packed rows. Widths and heights are unsigned 16-bit values
// everywhere, so every length here fits comfortably in std::size_t.
#pragma once

#include <cstddef>
#include <cstdint>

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

inline std::uint32_t LoadBigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline void StoreBigEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}
inline std::uint16_t LoadLittleEndian16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline void StoreLittleEndian16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreLittleEndian32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace movielib::imaging
