// The plain kernels: the lookup formulas pixel by pixel.
#include <algorithm>
#include <cstring>

#include "imaging/blit_kernels.h"
#include "imaging/blit_rows.h"

namespace movielib::imaging {
namespace {

// One load and one store a pixel: the processor overlaps them better than
// any packing of two pixels into one store.
void Index8To32(const BlitBand& band, const std::uint32_t* table) {
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < band.width; ++x) StoreNative(d + 4 * x, table[s[x]]);
  });
}

// The pixel sizes fixed, so that each pixel's bytes are moved unrolled.
template <std::size_t kSourceBytes, std::size_t kDestBytes>
void RearrangeRows(const BlitBand& band, const BytePattern& pattern) {
  std::int8_t from[kDestBytes];
  std::copy_n(pattern.from, kDestBytes, from);
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    for (std::size_t x = 0; x < width; ++x, s += kSourceBytes, d += kDestBytes) {
      for (std::size_t b = 0; b < kDestBytes; ++b) d[b] = from[b] < 0 ? 0 : s[from[b]];
    }
  });
}

void Rearrange(const BlitBand& band, const BytePattern& pattern) {
  if (pattern.sourceBytes == 3) {
    pattern.destBytes == 3 ? RearrangeRows<3, 3>(band, pattern) : RearrangeRows<3, 4>(band, pattern);
  } else {
    pattern.destBytes == 3 ? RearrangeRows<4, 3>(band, pattern) : RearrangeRows<4, 4>(band, pattern);
  }
}

// Four pixels a step, gathered into one store.
void Index8To16(const BlitBand& band, const std::uint16_t* table) {
  const std::size_t width = band.width;
  ForEachRow(band, [&](const std::uint8_t* s, std::uint8_t* d) {
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
      const std::uint64_t four = std::uint64_t{table[s[x]]} | std::uint64_t{table[s[x + 1]]} << 16 |
                                 std::uint64_t{table[s[x + 2]]} << 32 | std::uint64_t{table[s[x + 3]]} << 48;
      StoreNative(d + 2 * x, four);
    }
    for (; x < width; ++x) StoreNative(d + 2 * x, table[s[x]]);
  });
}

void Rgb555To32(const std::uint8_t* source, std::uint8_t* dest, std::size_t count, const PixelLookup16& lookup,
                DisplayMode mode) {
  // Modes 15 and 16 look the high byte up in the first half, 13 and 14 the
  // low byte; 13 and 15 put the padding byte first.
  const bool highFirst = mode == DisplayMode::kXbgr32 || mode == DisplayMode::kBgrx32;
  const unsigned shift = (mode == DisplayMode::kXrgb32 || mode == DisplayMode::kXbgr32) ? 8 : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned lo = source[2 * i];
    const unsigned hi = source[2 * i + 1];
    const std::uint32_t a = lookup[highFirst ? hi : lo];
    const std::uint32_t b = lookup[256 + (highFirst ? lo : hi)];
    StoreNative<std::uint32_t>(dest + 4 * i, ((a << 8) | b) << shift);
  }
}

void Rgb555To565(const std::uint8_t* source, std::uint8_t* dest, std::size_t count, const PixelLookup16& lookup,
                 DisplayMode) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t pixel = static_cast<std::uint16_t>(lookup[source[2 * i]] | lookup[256 + source[2 * i + 1]]);
    StoreNative(dest + 2 * i, pixel);
  }
}

}  // namespace

const BlitKernels& PlainBlitKernels() {
  static const BlitKernels kernels{"plain", Rearrange, Index8To16, Index8To32, Rgb555To32, Rgb555To565};
  return kernels;
}

}  // namespace movielib::imaging
