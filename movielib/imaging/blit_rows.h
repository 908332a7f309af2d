// The common frame of the blitters: each row of the band in turn, and the
// reading of packed source pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "imaging/blitters.h"

namespace movielib::imaging {

template <typename RowFn>
void ForEachRow(const BlitBand& band, RowFn convertRow) {
  if (band.width == 0) return;
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::uint16_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    convertRow(source, dest);
  }
}

// Pixel x of a packed row (1, 2 or 4 bits), from the most significant end.
inline unsigned PackedIndex(const std::uint8_t* row, std::size_t x, unsigned bits) {
  const std::size_t bit = x * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
}

// A 1-bit row: calls fill(first, count, set) for runs of pixels. Whole
// source bytes of 0x00 or 0xFF go as one run of 8 without testing bits.
template <typename Fill>
void ForEachOneBitRun(const std::uint8_t* row, std::size_t width, Fill fill) {
  std::size_t x = 0;
  for (; x + 8 <= width; x += 8) {
    const std::uint8_t byte = row[x / 8];
    if (byte == 0x00 || byte == 0xFF) {
      fill(x, 8, byte == 0xFF);
      continue;
    }
    for (unsigned k = 0; k < 8; ++k) fill(x + k, 1, ((byte >> (7 - k)) & 1u) != 0);
  }
  for (; x < width; ++x) fill(x, 1, ((row[x / 8] >> (7 - x % 8)) & 1u) != 0);
}

template <typename T>
T LoadNative(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}
template <typename T>
void StoreNative(std::uint8_t* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

}  // namespace movielib::imaging
