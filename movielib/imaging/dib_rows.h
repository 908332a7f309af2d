// Whole images of rows between the movie library's layouts and bottom-up
// device-independent rows (picture DIBs, MPEG frames), and the in-place
// byte swap of 32-bit values. Images have the layouts of pixel_rows.h;
// bottom-up output puts the last source row first. A width or height of 0
// writes nothing. Every routine writes exactly `width` pixels per row and
// nothing beyond the row's last byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace movielib::imaging {

// 32-bit pixels (pad, red, green, blue) to 24-bit DIB rows (blue, green, red).
void DIBRows32To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// Packed red, green, blue rows to 24-bit DIB rows.
void DIBRows24To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// Native 5-5-5 pixels (bit 15 ignored) to 24-bit DIB rows, each channel c
// widened to (c << 3) | (c >> 2).
void DIBRows16To24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// Rows of `wordsPerRow` 32-bit words copied unchanged, last row first.
void DIBRowsCopy(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t wordsPerRow, std::uint16_t height);
// 2-bit rows to 4-bit rows, each value v becoming v; the padding of a
// partial last group of eight is zero.
void DIBRows2To4(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// Bottom-up 24-bit DIB rows to top-down packed red, green, blue rows.
void CopyDIB24ToRGB24(const std::uint8_t* source, std::uint8_t* dest, std::uint16_t width, std::uint16_t height);
// Reverses the byte order of each of `count` 32-bit values in place.
void SwapLongArray(std::uint32_t* values, std::size_t count);

}  // namespace movielib::imaging
