// The dissolve's blends of one pixel toward another, for 16-bit 5-5-5 and
// 32-bit pixels, and the pass over one sub-grid of a rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dissolve/dissolve_tables.h"

namespace game {

// Kinds 0-5 (the neighbour kinds blend as kind 2). Each channel rounds to
// nearest; bit 15 of the result is 0.
std::uint16_t DissolveBlend16(std::uint8_t kind, std::uint16_t newPixel, std::uint16_t oldPixel);
// Channels in bytes 0-2 without rounding; byte 3 and the low three bits of
// each channel come from the new pixel.
std::uint32_t DissolveBlend32(std::uint8_t kind, std::uint32_t newPixel, std::uint32_t oldPixel);

// One sub-grid: rows pixels tall, columns wide, spaced `spacing` pixels;
// each destination pixel becomes the blend of the source pixel over it.
struct DissolveGrid {
  const std::uint8_t* source;
  std::uint8_t* destination;
  std::ptrdiff_t sourceStride;       // bytes from one of the grid's rows to the next
  std::ptrdiff_t destinationStride;
  int columns;
  int rows;
  int spacing;
  std::uint8_t kind;
};
void DissolveGrid16(const DissolveGrid& grid);
void DissolveGrid32(const DissolveGrid& grid);

}  // namespace game
