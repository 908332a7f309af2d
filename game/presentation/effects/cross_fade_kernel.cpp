/*
 * Cross-fades one row of 16-bit pixels with one integer formula in three forms: a scalar loop,
 * SSE2 at eight lanes and AVX2 at sixteen lanes. CrossFadeRow picks AVX2 when it is built in and
 * the processor reports it at run time, else SSE2 when built for it, else the scalar loop. Each
 * wider form hands its leftover tail to the next narrower one, so every pixel gets the same result
 * whichever form ran.
 */
#include "effects/cross_fade_kernel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Only x86-64 builds with GCC or Clang get the AVX2 path, since it relies on their target
// attribute and __builtin_cpu_supports.
#define VELMOR_CROSS_FADE_AVX2 1
#endif

namespace game {
namespace {

// (o - n) * 8 * alpha / 256 is (o - n) * alpha / 32 on the 5-bit values:
// small enough for 16-bit lanes, and the arithmetic shift floors it.
inline std::uint16_t Channel(std::int32_t o, std::int32_t n, std::int32_t alpha) {
  // mixed stays between 5 and 253, so the 0xF8 mask only drops the three low bits. Alpha 0 gives n
  // * 8 + 5, which rounds back to n. Alpha 255 with o 31 and n 0 gives 247 + 5 = 252, which is 31.
  const std::int32_t mixed = n * 8 + (((o - n) * alpha) >> 5) + 5;
  return static_cast<std::uint16_t>((mixed & 0xF8) >> 3);
}

inline std::uint16_t FadePixel(std::uint16_t o, std::uint16_t n, std::int32_t alpha) {
  return static_cast<std::uint16_t>(Channel((o >> 10) & 31, (n >> 10) & 31, alpha) << 10 |
                                    Channel((o >> 5) & 31, (n >> 5) & 31, alpha) << 5 |
                                    Channel(o & 31, n & 31, alpha));
}

#if defined(__SSE2__)
inline __m128i ChannelVector(__m128i o, __m128i n, __m128i alpha, __m128i five, __m128i mask) {
  // The product lies within plus or minus 31 * 255 = 7905, so the low 16 bits that mullo keeps are
  // exact, and srai floors just like the scalar >> 5.
  const __m128i difference = _mm_mullo_epi16(_mm_sub_epi16(o, n), alpha);
  const __m128i mixed = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(n, 3), _mm_srai_epi16(difference, 5)), five);
  return _mm_srli_epi16(_mm_and_si128(mixed, mask), 3);
}

void CrossFadeRowVector(const std::uint16_t* oldPixels, const std::uint16_t* newPixels, std::uint16_t* out,
                        std::size_t count, std::int32_t alpha) {
  // alpha is taken as 0 to 255, so it fits each signed 16-bit lane.
  const __m128i alphaLanes = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i five = _mm_set1_epi16(5);
  const __m128i mask = _mm_set1_epi16(0xF8);
  const __m128i low5 = _mm_set1_epi16(31);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    // Unaligned loads and stores, so rows need no 16-byte alignment.
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(oldPixels + i));
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(newPixels + i));
    // Shifting and then masking with 31 isolates each channel and drops bit 15, so bit 15 of the
    // output is 0.
    const __m128i red = ChannelVector(_mm_and_si128(_mm_srli_epi16(o, 10), low5),
                                      _mm_and_si128(_mm_srli_epi16(n, 10), low5), alphaLanes, five, mask);
    const __m128i green = ChannelVector(_mm_and_si128(_mm_srli_epi16(o, 5), low5),
                                        _mm_and_si128(_mm_srli_epi16(n, 5), low5), alphaLanes, five, mask);
    const __m128i blue = ChannelVector(_mm_and_si128(o, low5), _mm_and_si128(n, low5), alphaLanes, five, mask);
    const __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(red, 10), _mm_slli_epi16(green, 5)), blue);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pixel);
  }
  // Fewer than eight pixels remain, and the scalar form finishes them.
  CrossFadeRowPlain(oldPixels + i, newPixels + i, out + i, count - i, alpha);
}
#endif

#if defined(VELMOR_CROSS_FADE_AVX2)
__attribute__((target("avx2"))) inline __m256i ChannelWide(__m256i o, __m256i n, __m256i alpha, __m256i five,
                                                            __m256i mask) {
  const __m256i difference = _mm256_mullo_epi16(_mm256_sub_epi16(o, n), alpha);
  const __m256i mixed =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(n, 3), _mm256_srai_epi16(difference, 5)), five);
  return _mm256_srli_epi16(_mm256_and_si256(mixed, mask), 3);
}

// The same sixteen pixels at a time, where the processor has AVX2.
__attribute__((target("avx2"))) void CrossFadeRowWide(const std::uint16_t* oldPixels,
                                                      const std::uint16_t* newPixels, std::uint16_t* out,
                                                      std::size_t count, std::int32_t alpha) {
  const __m256i alphaLanes = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i five = _mm256_set1_epi16(5);
  const __m256i mask = _mm256_set1_epi16(0xF8);
  const __m256i low5 = _mm256_set1_epi16(31);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldPixels + i));
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(newPixels + i));
    const __m256i red = ChannelWide(_mm256_and_si256(_mm256_srli_epi16(o, 10), low5),
                                    _mm256_and_si256(_mm256_srli_epi16(n, 10), low5), alphaLanes, five, mask);
    const __m256i green = ChannelWide(_mm256_and_si256(_mm256_srli_epi16(o, 5), low5),
                                      _mm256_and_si256(_mm256_srli_epi16(n, 5), low5), alphaLanes, five, mask);
    const __m256i blue =
        ChannelWide(_mm256_and_si256(o, low5), _mm256_and_si256(n, low5), alphaLanes, five, mask);
    const __m256i pixel =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(red, 10), _mm256_slli_epi16(green, 5)), blue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixel);
  }
  // Up to fifteen pixels remain. The SSE2 form may take eight of them and leaves the rest to the
  // scalar loop.
  CrossFadeRowVector(oldPixels + i, newPixels + i, out + i, count - i, alpha);
}

bool HasAvx2() {
  // The static caches the processor query, which is made once on the first call.
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

}  // namespace

void CrossFadeRowPlain(const std::uint16_t* oldPixels, const std::uint16_t* newPixels, std::uint16_t* out,
                       std::size_t count, std::int32_t alpha) {
  for (std::size_t i = 0; i < count; ++i) out[i] = FadePixel(oldPixels[i], newPixels[i], alpha);
}

void CrossFadeRow(const std::uint16_t* oldPixels, const std::uint16_t* newPixels, std::uint16_t* out,
                  std::size_t count, std::int32_t alpha) {
#if defined(VELMOR_CROSS_FADE_AVX2)
  if (HasAvx2()) {
    CrossFadeRowWide(oldPixels, newPixels, out, count, alpha);
    return;
  }
#endif
#if defined(__SSE2__)
  CrossFadeRowVector(oldPixels, newPixels, out, count, alpha);
#else
  CrossFadeRowPlain(oldPixels, newPixels, out, count, alpha);
#endif
}

// True whenever SSE2 is built in, whether or not the AVX2 path is chosen at run time.
bool CrossFadeIsVector() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

}  // namespace game
