// The vector kernels for x86-64 processors with AVX2, compiled for that
// instruction set function by function so the component runs on any
// x86-64. They take 32 pixels of each row at a time and leave the last few
// to the plain kernels. (The AVX-512 kernels do the same work on twice as
// many pixels at a time.)
//
// The sums need more than 16 bits, but the work is in 16-bit lanes all the
// same, and exact: a sum s is floor(s / 8192) * 8192 + (s mod 8192), so the
// scaled-back sum of the luma term a and a chroma term b is
//   floor(a / 8192) + floor(b / 8192) + ((a mod 8192) + (b mod 8192)) / 8192,
// every part of which fits in 16 bits. The chroma terms, with the offset of
// the luma's video level and the rounding folded in, are worked out in
// 32-bit lanes once for the two rows; the luma term y * 9539 splits with a
// high multiply (of 8y: floor(y * 9539 / 8192)) and a low one.
#include "yuv_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace mpeg_component {
namespace {

using namespace bt601;

#define VELMOR_AVX2 __attribute__((target("avx2")))

constexpr int kPartMask = (1 << kShift) - 1;
// The luma's video level and the rounding, carried in the chroma terms.
constexpr int kOffset = kRound - 16 * kLuma;

// One chroma term per pixel of 32, split into its scaled-back whole and the
// 13 bits below, in the order the luma's unpacking gives the pixels: the
// low half holds pixels 0-7 and 16-23, the high half 8-15 and 24-31.
struct Term {
  __m256i wholeLow, wholeHigh, partLow, partHigh;
};

// The term of 16 chroma samples, given as (cb, cr) pairs in the order an
// unpack of their 16-bit lanes gives (samples 0-3 and 8-11, 4-7 and 12-15).
VELMOR_AVX2 inline Term TermOf(__m256i pairsLow, __m256i pairsHigh, __m256i coefficients) {
  const __m256i offset = _mm256_set1_epi32(kOffset);
  const __m256i partMask = _mm256_set1_epi32(kPartMask);
  const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(pairsLow, coefficients), offset);
  const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(pairsHigh, coefficients), offset);
  // Packing puts the samples back in order, 0-7 and 8-15; unpacking each
  // with itself gives every sample to its two pixels.
  const __m256i whole = _mm256_packs_epi32(_mm256_srai_epi32(low, kShift), _mm256_srai_epi32(high, kShift));
  const __m256i part = _mm256_packs_epi32(_mm256_and_si256(low, partMask), _mm256_and_si256(high, partMask));
  return {_mm256_unpacklo_epi16(whole, whole), _mm256_unpackhi_epi16(whole, whole), _mm256_unpacklo_epi16(part, part),
          _mm256_unpackhi_epi16(part, part)};
}

struct Terms {
  Term red, green, blue;
};

// The pair (fromCb, fromCr) in every 32-bit lane, for a multiply-add of
// (cb, cr) pairs.
VELMOR_AVX2 inline __m256i Coefficients(int fromCb, int fromCr) {
  return _mm256_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(fromCr)) << 16 |
                                            static_cast<std::uint16_t>(fromCb)));
}

VELMOR_AVX2 inline Terms TermsAt(const YuvRows& rows, std::uint32_t x) {
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i cb = _mm256_sub_epi16(
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.cb + x / 2))), half);
  const __m256i cr = _mm256_sub_epi16(
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows.cr + x / 2))), half);
  const __m256i pairsLow = _mm256_unpacklo_epi16(cb, cr);
  const __m256i pairsHigh = _mm256_unpackhi_epi16(cb, cr);
  return {TermOf(pairsLow, pairsHigh, Coefficients(0, kRedFromCr)),
          TermOf(pairsLow, pairsHigh, Coefficients(kGreenFromCb, kGreenFromCr)),
          TermOf(pairsLow, pairsHigh, Coefficients(kBlueFromCb, 0))};
}

// A channel's 8-bit values of 16 pixels, in 16-bit lanes.
VELMOR_AVX2 inline __m256i Channel(__m256i lumaWhole, __m256i lumaPart, __m256i whole, __m256i part) {
  const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(lumaWhole, whole),
                                       _mm256_srli_epi16(_mm256_add_epi16(lumaPart, part), kShift));
  return _mm256_min_epi16(_mm256_max_epi16(sum, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

struct Colours {
  __m256i red, green, blue;
};

// The colours of 16 pixels of a row: the low or high half of 32.
VELMOR_AVX2 inline Colours ColoursOf(__m256i luma, const Terms& terms, bool high) {
  const __m256i lumaWhole = _mm256_mulhi_epu16(_mm256_slli_epi16(luma, 3), _mm256_set1_epi16(kLuma));
  const __m256i lumaPart = _mm256_and_si256(_mm256_mullo_epi16(luma, _mm256_set1_epi16(kLuma)),
                                            _mm256_set1_epi16(kPartMask));
  const Term* channels[3] = {&terms.red, &terms.green, &terms.blue};
  __m256i values[3];
  for (int c = 0; c < 3; ++c) {
    const Term& term = *channels[c];
    values[c] = Channel(lumaWhole, lumaPart, high ? term.wholeHigh : term.wholeLow, high ? term.partHigh : term.partLow);
  }
  return {values[0], values[1], values[2]};
}

struct Shifts {
  __m128i redDown, redUp, greenDown, greenUp, blueDown, blueUp;
};

VELMOR_AVX2 inline Shifts ShiftsOf(const PixelPlaces& places) {
  return {_mm_cvtsi32_si128(places.red.down),   _mm_cvtsi32_si128(places.red.up),
          _mm_cvtsi32_si128(places.green.down), _mm_cvtsi32_si128(places.green.up),
          _mm_cvtsi32_si128(places.blue.down),  _mm_cvtsi32_si128(places.blue.up)};
}

// A channel's values moved to their place in 16-bit pixels.
VELMOR_AVX2 inline __m256i Placed16(__m256i values, __m128i down, __m128i up) {
  return _mm256_sll_epi16(_mm256_srl_epi16(values, down), up);
}

// Eight pixels' channel values moved to their place in 32-bit pixels: the
// lower or upper four of each 128-bit lane, widened.
VELMOR_AVX2 inline __m256i Placed32(__m256i values, __m128i down, __m128i up, bool upper) {
  const __m256i kept = _mm256_srl_epi16(values, down);
  const __m256i zero = _mm256_setzero_si256();
  return _mm256_sll_epi32(upper ? _mm256_unpackhi_epi16(kept, zero) : _mm256_unpacklo_epi16(kept, zero), up);
}

VELMOR_AVX2 inline __m256i Pixels16(const Colours& c, const Shifts& s) {
  return _mm256_or_si256(
      _mm256_or_si256(Placed16(c.red, s.redDown, s.redUp), Placed16(c.green, s.greenDown, s.greenUp)),
      Placed16(c.blue, s.blueDown, s.blueUp));
}

VELMOR_AVX2 inline __m256i Pixels32(const Colours& c, const Shifts& s, bool upper) {
  return _mm256_or_si256(_mm256_or_si256(Placed32(c.red, s.redDown, s.redUp, upper),
                                         Placed32(c.green, s.greenDown, s.greenUp, upper)),
                         Placed32(c.blue, s.blueDown, s.blueUp, upper));
}

// 32 pixels of 16 bits from the colours of their two halves.
VELMOR_AVX2 inline void Store(const Colours& low, const Colours& high, const Shifts& s, std::uint16_t* out) {
  const __m256i first = Pixels16(low, s);    // pixels 0-7 and 16-23
  const __m256i second = Pixels16(high, s);  // 8-15 and 24-31
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(first, second, 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_permute2x128_si256(first, second, 0x31));
}

// 32 pixels of 32 bits from the colours of their two halves.
VELMOR_AVX2 inline void Store(const Colours& low, const Colours& high, const Shifts& s, std::uint32_t* out) {
  const Colours* halves[2] = {&low, &high};
  for (int h = 0; h < 2; ++h) {
    // Half h holds pixels 8h to 8h + 7 and 16 + 8h to 16 + 8h + 7.
    const __m256i lower = Pixels32(*halves[h], s, false);  // 8h..8h+3 and 16+8h..16+8h+3
    const __m256i upper = Pixels32(*halves[h], s, true);   // the four after each
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * h), _mm256_permute2x128_si256(lower, upper, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16 + 8 * h),
                        _mm256_permute2x128_si256(lower, upper, 0x31));
  }
}

template <typename Pixel>
VELMOR_AVX2 std::uint32_t VectorRows(const YuvRows& rows, const PixelPlaces& places, Pixel* const out[2]) {
  const Shifts shifts = ShiftsOf(places);
  const __m256i zero = _mm256_setzero_si256();
  std::uint32_t x = 0;
  for (; x + 32 <= rows.width; x += 32) {
    const Terms terms = TermsAt(rows, x);
    for (int r = 0; r < rows.count; ++r) {
      const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.luma[r] + x));
      const Colours low = ColoursOf(_mm256_unpacklo_epi8(luma, zero), terms, false);
      const Colours high = ColoursOf(_mm256_unpackhi_epi8(luma, zero), terms, true);
      Store(low, high, shifts, out[r] + x);
    }
  }
  return x;
}

}  // namespace

const YuvKernels* Avx2YuvKernels() {
  static const YuvKernels avx2{"avx2", VectorRows<std::uint16_t>, VectorRows<std::uint32_t>};
  static const YuvKernels* usable = __builtin_cpu_supports("avx2") ? &avx2 : nullptr;
  return usable;
}

}  // namespace mpeg_component

#else

namespace mpeg_component {
const YuvKernels* Avx2YuvKernels() { return nullptr; }
}  // namespace mpeg_component

#endif
