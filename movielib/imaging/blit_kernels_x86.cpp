// The vector kernels for x86-64 processors with AVX2 (and AVX-512 VBMI for
// 8-bit sources), compiled for those instruction sets function by function
// so the rest of the library runs on any x86-64. Each handles whole groups and leaves the last few pixels to
// the plain kernels, which compute the same values.
#include "imaging/blit_kernels.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the undefined vector that _mm512_shuffle_i32x4 starts from
// for an uninitialised read (clang, which builds the fuzz targets, has no
// such warning to silence).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace movielib::imaging {
namespace {

#define VELMOR_AVX2 __attribute__((target("avx2")))

#define VELMOR_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 indexes at a time: the table's entries split into four planes of 256
// bytes, each looked up with two 128-entry byte permutes picked by the
// index's top bit, and the four planes woven back into 32-bit pixels.
// (A gather of whole entries is slower than plain loads on processors that
// have both.)
VELMOR_AVX512_VBMI void Index8To32(const BlitBand& band, const std::uint32_t* table) {
  alignas(64) std::uint8_t planes[4][256];
  for (std::size_t i = 0; i < 256; ++i) {
    for (unsigned k = 0; k < 4; ++k) planes[k][i] = static_cast<std::uint8_t>(table[i] >> (8 * k));
  }
  __m512i plane[4][4];
  for (int k = 0; k < 4; ++k) {
    for (int q = 0; q < 4; ++q) plane[k][q] = _mm512_load_si512(planes[k] + 64 * q);
  }
  const std::size_t whole = band.width / 64u * 64u;
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::uint16_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    for (std::size_t i = 0; i < whole; i += 64) {
      const __m512i indexes = _mm512_loadu_si512(source + i);
      const __mmask64 upper = _mm512_movepi8_mask(indexes);
      __m512i bytes[4];
      for (int k = 0; k < 4; ++k) {
        const __m512i low = _mm512_permutex2var_epi8(plane[k][0], indexes, plane[k][1]);
        const __m512i high = _mm512_permutex2var_epi8(plane[k][2], indexes, plane[k][3]);
        bytes[k] = _mm512_mask_blend_epi8(upper, low, high);
      }
      // In-lane unpacks give each 128-bit lane four pixels of each group of
      // sixteen; the lane shuffles put the groups in order.
      const __m512i lo01 = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
      const __m512i hi01 = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
      const __m512i lo23 = _mm512_unpacklo_epi8(bytes[2], bytes[3]);
      const __m512i hi23 = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
      const __m512i q0 = _mm512_unpacklo_epi16(lo01, lo23);
      const __m512i q1 = _mm512_unpackhi_epi16(lo01, lo23);
      const __m512i q2 = _mm512_unpacklo_epi16(hi01, hi23);
      const __m512i q3 = _mm512_unpackhi_epi16(hi01, hi23);
      const __m512i t0 = _mm512_shuffle_i32x4(q0, q1, 0x44);
      const __m512i t1 = _mm512_shuffle_i32x4(q2, q3, 0x44);
      const __m512i t2 = _mm512_shuffle_i32x4(q0, q1, 0xEE);
      const __m512i t3 = _mm512_shuffle_i32x4(q2, q3, 0xEE);
      _mm512_storeu_si512(dest + 4 * i, _mm512_shuffle_i32x4(t0, t1, 0x88));
      _mm512_storeu_si512(dest + 4 * i + 64, _mm512_shuffle_i32x4(t0, t1, 0xDD));
      _mm512_storeu_si512(dest + 4 * i + 128, _mm512_shuffle_i32x4(t2, t3, 0x88));
      _mm512_storeu_si512(dest + 4 * i + 192, _mm512_shuffle_i32x4(t2, t3, 0xDD));
    }
    for (std::size_t x = whole; x < band.width; ++x) std::memcpy(dest + 4 * x, &table[source[x]], 4);
  }
}

// 64 indexes at a time, as Index8To32 takes them, through two planes: the
// entries' low bytes and their high bytes, woven back into 16-bit pixels.
VELMOR_AVX512_VBMI void Index8To16(const BlitBand& band, const std::uint16_t* table) {
  alignas(64) std::uint8_t planes[2][256];
  for (std::size_t i = 0; i < 256; ++i) {
    planes[0][i] = static_cast<std::uint8_t>(table[i]);
    planes[1][i] = static_cast<std::uint8_t>(table[i] >> 8);
  }
  __m512i plane[2][4];
  for (int k = 0; k < 2; ++k) {
    for (int q = 0; q < 4; ++q) plane[k][q] = _mm512_load_si512(planes[k] + 64 * q);
  }
  const std::size_t whole = band.width / 64u * 64u;
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::uint16_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    for (std::size_t i = 0; i < whole; i += 64) {
      const __m512i indexes = _mm512_loadu_si512(source + i);
      const __mmask64 upper = _mm512_movepi8_mask(indexes);
      __m512i bytes[2];
      for (int k = 0; k < 2; ++k) {
        const __m512i low = _mm512_permutex2var_epi8(plane[k][0], indexes, plane[k][1]);
        const __m512i high = _mm512_permutex2var_epi8(plane[k][2], indexes, plane[k][3]);
        bytes[k] = _mm512_mask_blend_epi8(upper, low, high);
      }
      // Each 128-bit lane: pixels 0-7 of its sixteen in `first`, 8-15 in
      // `second`; the lane shuffles put the four lanes' groups in order.
      const __m512i first = _mm512_unpacklo_epi8(bytes[0], bytes[1]);
      const __m512i second = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
      const __m512i lanes01 = _mm512_shuffle_i32x4(first, second, 0x44);
      const __m512i lanes23 = _mm512_shuffle_i32x4(first, second, 0xEE);
      _mm512_storeu_si512(dest + 2 * i, _mm512_shuffle_i32x4(lanes01, lanes01, 0xD8));
      _mm512_storeu_si512(dest + 2 * i + 64, _mm512_shuffle_i32x4(lanes23, lanes23, 0xD8));
    }
    for (std::size_t x = whole; x < band.width; ++x) std::memcpy(dest + 2 * x, &table[source[x]], 2);
  }
}

// Whole groups of pixels through one byte shuffle each (five 3-byte pixels,
// or four where a side has 4 bytes), while a 16-byte load and store stay
// inside the row; the plain kernel takes the pixels after them.
VELMOR_AVX2 void Rearrange(const BlitBand& band, const BytePattern& pattern) {
  const std::size_t sourceBytes = pattern.sourceBytes;
  const std::size_t destBytes = pattern.destBytes;
  const std::size_t group = 16 / std::max(sourceBytes, destBytes);
  alignas(16) std::uint8_t mask[16];
  std::memset(mask, 0x80, sizeof mask);  // a set top bit shuffles in 0
  for (std::size_t p = 0; p < group; ++p) {
    for (std::size_t b = 0; b < destBytes; ++b) {
      if (pattern.from[b] >= 0) mask[p * destBytes + b] = static_cast<std::uint8_t>(p * sourceBytes + pattern.from[b]);
    }
  }
  const __m128i shuffle = _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
  const std::size_t width = band.width;
  const std::uint8_t* source = band.source;
  std::uint8_t* dest = band.dest;
  for (std::uint16_t y = 0; y < band.rows; ++y, source += band.sourceStride, dest += band.destStride) {
    std::size_t x = 0;
    for (; x * sourceBytes + 16 <= width * sourceBytes && x * destBytes + 16 <= width * destBytes; x += group) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * sourceBytes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + x * destBytes), _mm_shuffle_epi8(pixels, shuffle));
    }
    if (x < width) {
      const BlitBand rest{
          source + x * sourceBytes, 0, dest + x * destBytes, 0, static_cast<std::uint16_t>(width - x), 1};
      PlainBlitKernels().rearrange(rest, pattern);
    }
  }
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
  static const BlitKernels avx2{"avx2",     Rearrange,  PlainBlitKernels().index8To16, PlainBlitKernels().index8To32,
                                Rgb555To32, Rgb555To565};
  static const BlitKernels withVbmi{"avx2, avx512vbmi", Rearrange, Index8To16, Index8To32, Rgb555To32, Rgb555To565};
  static const BlitKernels* chosen = !__builtin_cpu_supports("avx2") ? nullptr
                                     : __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw")
                                         ? &withVbmi
                                         : &avx2;
  return chosen;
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
