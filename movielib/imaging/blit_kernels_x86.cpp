// The vector kernels for x86-64 processors with AVX2, compiled for that
// instruction set function by function so the rest of the library runs on
// any x86-64. Each handles whole groups and leaves the last few pixels to
// the plain kernels, which compute the same values.
#include "imaging/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace movielib::imaging {
namespace {

#define VELMOR_AVX2 __attribute__((target("avx2")))

// Eight indexes at a time through a gather of their 32-bit entries.
VELMOR_AVX2 void Index8To32(const std::uint8_t* source, std::uint8_t* dest, std::size_t count,
                            const std::uint32_t* table) {
  const int* entries = reinterpret_cast<const int*>(table);
  std::size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    for (std::size_t k = 0; k < 32; k += 8) {
      const __m128i indexes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i + k));
      const __m256i pixels = _mm256_i32gather_epi32(entries, _mm256_cvtepu8_epi32(indexes), 4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 4 * (i + k)), pixels);
    }
  }
  for (; i + 8 <= count; i += 8) {
    const __m128i indexes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 4 * i),
                        _mm256_i32gather_epi32(entries, _mm256_cvtepu8_epi32(indexes), 4));
  }
  PlainBlitKernels().index8To32(source + i, dest + 4 * i, count - i, table);
}

// Sixteen 5-5-5 pixels in the order 0-3, 8-11 | 4-7, 12-15, so that the
// in-lane unpacks below come out as pixels 0-7 and 8-15.
VELMOR_AVX2 __m256i LoadSixteen(const std::uint8_t* source) {
  const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
  return _mm256_permute4x64_epi64(pixels, 0xD8);
}

// Each channel widened to 8 bits: (c << 3) | (c >> 2), in 16-bit lanes.
struct WidenedChannels {
  __m256i red, green, blue;
};
VELMOR_AVX2 WidenedChannels Widen(__m256i p) {
  const __m256i f8 = _mm256_set1_epi16(0xF8);
  const __m256i seven = _mm256_set1_epi16(7);
  WidenedChannels c;
  c.blue =
      _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(p, 3), f8), _mm256_and_si256(_mm256_srli_epi16(p, 2), seven));
  c.green =
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 2), f8), _mm256_and_si256(_mm256_srli_epi16(p, 7), seven));
  c.red =
      _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(p, 7), f8), _mm256_and_si256(_mm256_srli_epi16(p, 12), seven));
  return c;
}

VELMOR_AVX2 void Rgb555To32(const std::uint8_t* source, std::uint8_t* dest, std::size_t count,
                            const PixelLookup16& lookup, DisplayMode mode) {
  // Each pixel as two 16-bit halves: its low half (bytes 0, 1) and high
  // half (bytes 2, 3) in memory order.
  const bool redFirst = mode == DisplayMode::kXrgb32 || mode == DisplayMode::kRgbx32;
  const bool padFirst = mode == DisplayMode::kXrgb32 || mode == DisplayMode::kXbgr32;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const WidenedChannels c = Widen(LoadSixteen(source + 2 * i));
    const __m256i first = redFirst ? c.red : c.blue;
    const __m256i third = redFirst ? c.blue : c.red;
    __m256i low, high;
    if (padFirst) {  // pad, first, green, third
      low = _mm256_slli_epi16(first, 8);
      high = _mm256_or_si256(c.green, _mm256_slli_epi16(third, 8));
    } else {  // first, green, third, pad
      low = _mm256_or_si256(first, _mm256_slli_epi16(c.green, 8));
      high = third;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 4 * i), _mm256_unpacklo_epi16(low, high));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 4 * i + 32), _mm256_unpackhi_epi16(low, high));
  }
  PlainBlitKernels().rgb555To32(source + 2 * i, dest + 4 * i, count - i, lookup, mode);
}

VELMOR_AVX2 void Rgb555To565(const std::uint8_t* source, std::uint8_t* dest, std::size_t count,
                             const PixelLookup16& lookup, DisplayMode mode) {
  // Red and the top green bits move up one; the new lowest green bit
  // repeats the highest (bit 9 of the source).
  const __m256i blueMask = _mm256_set1_epi16(0x001F);
  const __m256i redGreenMask = _mm256_set1_epi16(0x7FE0);
  const __m256i lowGreenBit = _mm256_set1_epi16(0x0020);
  const bool swapped = mode == DisplayMode::k565Swapped;
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * i));
    __m256i out =
        _mm256_or_si256(_mm256_and_si256(p, blueMask), _mm256_slli_epi16(_mm256_and_si256(p, redGreenMask), 1));
    out = _mm256_or_si256(out, _mm256_and_si256(_mm256_srli_epi16(p, 4), lowGreenBit));
    if (swapped) out = _mm256_or_si256(_mm256_slli_epi16(out, 8), _mm256_srli_epi16(out, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + 2 * i), out);
  }
  PlainBlitKernels().rgb555To565(source + 2 * i, dest + 2 * i, count - i, lookup, mode);
}

}  // namespace

const BlitKernels* VectorBlitKernels() {
  static const BlitKernels kernels{"avx2", Index8To32, Rgb555To32, Rgb555To565};
  static const bool supported = __builtin_cpu_supports("avx2");
  return supported ? &kernels : nullptr;
}

}  // namespace movielib::imaging

#else

namespace movielib::imaging {
const BlitKernels* VectorBlitKernels() { return nullptr; }
}  // namespace movielib::imaging

#endif

namespace movielib::imaging {

const BlitKernels& ActiveBlitKernels() {
  // Chosen once, when the library loads.
  static const BlitKernels& kernels = VectorBlitKernels() != nullptr ? *VectorBlitKernels() : PlainBlitKernels();
  return kernels;
}

}  // namespace movielib::imaging
