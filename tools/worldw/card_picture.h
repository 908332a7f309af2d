// Card pictures in the game's own compression (bitmap flag 0x400): the
// 8-byte bitmap header, the working size, then a stream of two-byte-unit
// commands. This writer uses the literal command (0x01-0x3F: copy 2c bytes)
// and the repeat command (0x40-0x7F: repeat the previous unit c - 0x40
// times), ending with 0x00.
#pragma once

#include <cstdint>
#include <vector>

#include "word_writer.h"

namespace worldw {

// 16-bit pixels, 5-5-5 in the low 15 bits, rows top first.
struct Picture16 {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<std::uint16_t> pixels;

  Picture16() = default;
  Picture16(std::uint16_t w, std::uint16_t h, std::uint16_t color = 0)
      : width(w), height(h), pixels(std::size_t{w} * h, color) {}
  std::uint16_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline constexpr std::uint16_t kCardCompressed = 0x0400;
inline constexpr std::uint16_t kFormat16 = 0x0003;

// Pixels are stored big-endian, as the game's pictures are.
Bytes EncodeCardPicture(const Picture16& picture);

}  // namespace worldw
