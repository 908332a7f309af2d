/*
 * Blends a new picture into an old one for the dissolve. WeightsOf turns a kind into integer
 * weights, a shift and a rounding term. The 16-bit blend spreads both pixels so all three channels
 * are summed in one 32-bit multiply-add, and the 32-bit blend masks each byte to a multiple of 8
 * for the same end. RunGrid walks one sub-grid of rows and spaced columns and writes each blended
 * pixel back over the destination.
 */
#include "dissolve/dissolve_kernels.h"

#include <cstring>

namespace game {
namespace {

struct Weights {
  std::uint32_t newWeight;
  std::uint32_t oldWeight;
  std::uint32_t shift;
  std::uint32_t rounding;  // half of the divisor in each packed channel
};

// Half of 8, 4 and 2 placed in the spread blue (bit 0), red (bit 10) and green (bit 21) fields:
// 0x00801004 is 4 + (4 << 10) + (4 << 21).
constexpr std::uint32_t kEighths = 0x00801004;
constexpr std::uint32_t kQuarters = 0x00400802;
constexpr std::uint32_t kHalves = 0x00200401;

constexpr Weights WeightsOf(std::uint8_t kind) {
  switch (kind) {
    case kDissolveEighth: return {1, 7, 3, kEighths};
    case kDissolveQuarter: return {1, 3, 2, kQuarters};
    case kDissolveThreeQuarters: return {3, 1, 2, kQuarters};
    case kDissolveSevenEighths: return {7, 1, 3, kEighths};
    default: return {1, 1, 1, kHalves};  // halves and the neighbours
  }
}

// Red and blue stay in place; green moves up 16 bits, so every channel
// has room for the weighted sum.
constexpr std::uint32_t Spread(std::uint16_t pixel) {
  return (pixel & 0x7C1Fu) | (std::uint32_t{pixel & 0x03E0u} << 16);
}

// memcpy lets a pixel be read or written at any byte address, with no alignment or aliasing rule
// on the pages' bytes.
template <class Pixel>
Pixel Load(const std::uint8_t* at) {
  Pixel pixel;
  std::memcpy(&pixel, at, sizeof pixel);
  return pixel;
}
template <class Pixel>
void Store(std::uint8_t* at, Pixel pixel) {
  std::memcpy(at, &pixel, sizeof pixel);
}

template <class Pixel, class BlendFn>
void RunGrid(const DissolveGrid& grid, BlendFn blend) {
  // Bytes between two neighbouring grid columns; for example, spacing 3 on 16-bit pixels is 6.
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(grid.spacing) * static_cast<std::ptrdiff_t>(sizeof(Pixel));
  for (int row = 0; row < grid.rows; ++row) {
    const std::uint8_t* source = grid.source + row * grid.sourceStride;
    std::uint8_t* destination = grid.destination + row * grid.destinationStride;
    int column = 0;
    // Two pixels a pass, both read before either is written.
    for (; column + 1 < grid.columns; column += 2) {
      const Pixel a = blend(Load<Pixel>(source), Load<Pixel>(destination));
      const Pixel b = blend(Load<Pixel>(source + step), Load<Pixel>(destination + step));
      Store(destination, a);
      Store(destination + step, b);
      source += 2 * step;
      destination += 2 * step;
    }
    // An odd column count leaves one pixel: with 5 columns the pairs cover columns 0 to 3 and this
    // handles column 4.
    if (column < grid.columns) Store(destination, blend(Load<Pixel>(source), Load<Pixel>(destination)));
  }
}

}  // namespace

std::uint16_t DissolveBlend16(std::uint8_t kind, std::uint16_t newPixel, std::uint16_t oldPixel) {
  if (kind == kDissolveCopy) return static_cast<std::uint16_t>(newPixel & 0x7FFF);
  const Weights w = WeightsOf(kind);
  const std::uint32_t sum = w.newWeight * Spread(newPixel) + w.oldWeight * Spread(oldPixel) + w.rounding;
  // One shift divides every field at once, and the mask drops the low bits that slid from each
  // channel into the gaps below it. For example, half of 0x7FFF and 0 gives (31 + 0 + 1) >> 1 = 16
  // per channel, so 0x4210.
  const std::uint32_t packed = (sum >> w.shift) & 0x03E07C1Fu;
  return static_cast<std::uint16_t>((packed & 0x7C1Fu) | ((packed >> 16) & 0x03E0u));
}

std::uint32_t DissolveBlend32(std::uint8_t kind, std::uint32_t newPixel, std::uint32_t oldPixel) {
  if (kind == kDissolveCopy) return newPixel;
  const Weights w = WeightsOf(kind);
  const std::uint32_t n = newPixel & 0xF8F8F8u;
  const std::uint32_t o = oldPixel & 0xF8F8F8u;
  // Multiples of 8 in every byte: the weighted sums never carry into the
  // next channel's bits that survive the shift.
  const std::uint32_t sum = (w.newWeight * n + w.oldWeight * o) >> w.shift;
  return (newPixel & 0xFF070707u) | (sum & 0xF8F8F8u);
}

void DissolveGrid16(const DissolveGrid& grid) {
  const std::uint8_t kind = grid.kind;
  RunGrid<std::uint16_t>(grid, [kind](std::uint16_t n, std::uint16_t o) { return DissolveBlend16(kind, n, o); });
}

void DissolveGrid32(const DissolveGrid& grid) {
  const std::uint8_t kind = grid.kind;
  RunGrid<std::uint32_t>(grid, [kind](std::uint32_t n, std::uint32_t o) { return DissolveBlend32(kind, n, o); });
}

}  // namespace game
