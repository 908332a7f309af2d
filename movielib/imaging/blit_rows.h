// The common frame of the blitters: each row of the band in turn, and the
// reading of packed source pixels.
#pragma once

#include <array>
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

// Copies `bytes` of each row: in one move when both bands are those rows
// and nothing between them.
inline void CopyRows(const BlitBand& band, std::size_t bytes) {
  const auto stride = static_cast<std::ptrdiff_t>(bytes);
  if (band.sourceStride == stride && band.destStride == stride) {
    std::memcpy(band.dest, band.source, bytes * band.rows);
    return;
  }
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) { std::memcpy(d, s, bytes); });
}

// Pixel x of a packed row (1, 2 or 4 bits), from the most significant end.
inline unsigned PackedIndex(const std::uint8_t* row, std::size_t x, unsigned bits) {
  const std::size_t bit = x * bits;
  return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1u);
}

// Calls put(x, index) for the first `width` pixels of a 2- or 4-bit row, a
// source byte at a time, leftmost pixel first.
template <unsigned kBits, typename Put>
void ForEachPackedIndex(const std::uint8_t* row, std::size_t width, Put put) {
  constexpr std::size_t kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1u;
  std::size_t x = 0;
  for (const std::uint8_t* byte = row; x + kPerByte <= width; ++byte, x += kPerByte) {
    const unsigned b = *byte;
    for (std::size_t k = 0; k < kPerByte; ++k) put(x + k, (b >> (8 - kBits * (k + 1))) & kMask);
  }
  for (; x < width; ++x) put(x, PackedIndex(row, x, kBits));
}

// The screen pixels of every 1-bit source byte: eight pixels of kBytes
// bytes each, black (all 0) for a set bit and `white` for a clear one, so
// that a row is one copy per source byte, however its bits fall.
template <std::size_t kBytes>
struct OneBitPatterns {
  std::array<std::array<std::uint8_t, 8 * kBytes>, 256> ofByte;
};

template <std::size_t kBytes>
OneBitPatterns<kBytes> MakeOneBitPatterns(const std::array<std::uint8_t, kBytes>& white) {
  OneBitPatterns<kBytes> patterns{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (unsigned k = 0; k < 8; ++k) {
      if ((byte & (0x80u >> k)) == 0) std::memcpy(patterns.ofByte[byte].data() + k * kBytes, white.data(), kBytes);
    }
  }
  return patterns;
}

// Converts the first `width` pixels of a 1-bit row: whole source bytes
// through their patterns, the bits of a last partial byte one by one.
template <std::size_t kBytes>
void ExpandOneBitRow(const std::uint8_t* row, std::uint8_t* dest, std::size_t width,
                     const OneBitPatterns<kBytes>& patterns) {
  const std::size_t whole = width / 8;
  for (std::size_t i = 0; i < whole; ++i) {
    std::memcpy(dest + i * 8 * kBytes, patterns.ofByte[row[i]].data(), 8 * kBytes);
  }
  const std::size_t rest = width % 8;
  if (rest != 0) std::memcpy(dest + whole * 8 * kBytes, patterns.ofByte[row[whole]].data(), rest * kBytes);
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
