// Rendered text images of any depth to packed 24-bit rows (3 bytes a pixel,
// rows of 3 x width bytes, top row first). The lookups give each pixel's
// three bytes in memory order in the low three bytes of a 32-bit entry; a
// lookup shorter than the depth needs converts nothing. A width or height of
// 0 writes nothing, and nothing is written past the last pixel.
#pragma once

#include <cstdint>
#include <span>

namespace movielib::imaging {

// 32-bit pixels: bytes 1, 2 and 3 (the first is dropped).
void ConvertRows32To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// 16-bit pixels through a 16-bit pixel lookup of 512 entries: entries
// 0-255 by the pixel's first byte, 256-511 by its second.
void ConvertRows16To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                       std::span<const std::uint16_t> lookup);
void ConvertRows8To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup);
void ConvertRows4To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup);
void ConvertRows2To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height,
                      std::span<const std::uint32_t> lookup);
// A set bit is black, a clear one white.
void ConvertRows1To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);

}  // namespace movielib::imaging
