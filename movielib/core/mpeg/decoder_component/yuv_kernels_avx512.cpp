// The vector kernels for x86-64 processors with AVX-512 (its foundation and
// byte and word instructions), compiled for them function by function so
// the component runs on any x86-64. They do the work of the AVX2 kernels
// (see there for how the sums stay exact in 16-bit lanes) on 64 pixels of
// each row at a time, and leave the last few to the plain kernels.
#include "yuv_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12 takes the undefined vector that some AVX-512 shifts start from for
// an uninitialised read (clang, which builds the fuzz targets, has no such
// warning to silence).
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace mpeg_component {
namespace {

using namespace bt601;

#define VELMOR_AVX512 __attribute__((target("avx512f,avx512bw")))

constexpr int kPartMask = (1 << kShift) - 1;
// The luma's video level and the rounding, carried in the chroma terms.
constexpr int kOffset = kRound - 16 * kLuma;

// One chroma term per pixel of 64, split into its scaled-back whole and the
// 13 bits below, in the order the luma's unpacking gives the pixels: in
// 128-bit lane k the low half holds pixels 16k to 16k + 7, the high half
// the eight after them.
struct Term {
  __m512i wholeLow, wholeHigh, partLow, partHigh;
};

// The term of 32 chroma samples, given as (cb, cr) pairs in the order an
// unpack of their 16-bit lanes gives (in lane k, samples 8k to 8k + 3 and
// 8k + 4 to 8k + 7).
VELMOR_AVX512 inline Term TermOf(__m512i pairsLow, __m512i pairsHigh, __m512i coefficients) {
  const __m512i offset = _mm512_set1_epi32(kOffset);
  const __m512i partMask = _mm512_set1_epi32(kPartMask);
  const __m512i low = _mm512_add_epi32(_mm512_madd_epi16(pairsLow, coefficients), offset);
  const __m512i high = _mm512_add_epi32(_mm512_madd_epi16(pairsHigh, coefficients), offset);
  // Packing puts the samples back in order; unpacking each with itself
  // gives every sample to its two pixels.
  const __m512i whole = _mm512_packs_epi32(_mm512_srai_epi32(low, kShift), _mm512_srai_epi32(high, kShift));
  const __m512i part = _mm512_packs_epi32(_mm512_and_si512(low, partMask), _mm512_and_si512(high, partMask));
  return {_mm512_unpacklo_epi16(whole, whole), _mm512_unpackhi_epi16(whole, whole), _mm512_unpacklo_epi16(part, part),
          _mm512_unpackhi_epi16(part, part)};
}

struct Terms {
  Term red, green, blue;
};

// The pair (fromCb, fromCr) in every 32-bit lane, for a multiply-add of
// (cb, cr) pairs.
VELMOR_AVX512 inline __m512i Coefficients(int fromCb, int fromCr) {
  return _mm512_set1_epi32(static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(fromCr)) << 16 |
                                            static_cast<std::uint16_t>(fromCb)));
}

VELMOR_AVX512 inline Terms TermsAt(const YuvRows& rows, std::uint32_t x) {
  const __m512i half = _mm512_set1_epi16(128);
  const __m512i cb = _mm512_sub_epi16(
      _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.cb + x / 2))), half);
  const __m512i cr = _mm512_sub_epi16(
      _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows.cr + x / 2))), half);
  const __m512i pairsLow = _mm512_unpacklo_epi16(cb, cr);
  const __m512i pairsHigh = _mm512_unpackhi_epi16(cb, cr);
  return {TermOf(pairsLow, pairsHigh, Coefficients(0, kRedFromCr)),
          TermOf(pairsLow, pairsHigh, Coefficients(kGreenFromCb, kGreenFromCr)),
          TermOf(pairsLow, pairsHigh, Coefficients(kBlueFromCb, 0))};
}

// A channel's 8-bit values of 32 pixels, in 16-bit lanes.
VELMOR_AVX512 inline __m512i Channel(__m512i lumaWhole, __m512i lumaPart, __m512i whole, __m512i part) {
  const __m512i sum = _mm512_add_epi16(_mm512_add_epi16(lumaWhole, whole),
                                       _mm512_srli_epi16(_mm512_add_epi16(lumaPart, part), kShift));
  return _mm512_min_epi16(_mm512_max_epi16(sum, _mm512_setzero_si512()), _mm512_set1_epi16(255));
}

struct Colours {
  __m512i red, green, blue;
};

// The colours of 32 pixels of a row: the low or high half of 64.
VELMOR_AVX512 inline Colours ColoursOf(__m512i luma, const Terms& terms, bool high) {
  const __m512i lumaWhole = _mm512_mulhi_epu16(_mm512_slli_epi16(luma, 3), _mm512_set1_epi16(kLuma));
  const __m512i lumaPart = _mm512_and_si512(_mm512_mullo_epi16(luma, _mm512_set1_epi16(kLuma)),
                                            _mm512_set1_epi16(kPartMask));
  const Term* channels[3] = {&terms.red, &terms.green, &terms.blue};
  __m512i values[3];
  for (int c = 0; c < 3; ++c) {
    const Term& term = *channels[c];
    values[c] = Channel(lumaWhole, lumaPart, high ? term.wholeHigh : term.wholeLow, high ? term.partHigh : term.partLow);
  }
  return {values[0], values[1], values[2]};
}

struct Shifts {
  __m128i redDown, redUp, greenDown, greenUp, blueDown, blueUp;
};

VELMOR_AVX512 inline Shifts ShiftsOf(const PixelPlaces& places) {
  return {_mm_cvtsi32_si128(places.red.down),   _mm_cvtsi32_si128(places.red.up),
          _mm_cvtsi32_si128(places.green.down), _mm_cvtsi32_si128(places.green.up),
          _mm_cvtsi32_si128(places.blue.down),  _mm_cvtsi32_si128(places.blue.up)};
}

// A channel's values moved to their place in 16-bit pixels.
VELMOR_AVX512 inline __m512i Placed16(__m512i values, __m128i down, __m128i up) {
  return _mm512_sll_epi16(_mm512_srl_epi16(values, down), up);
}

// Four pixels of each 128-bit lane (the lower or upper four) moved to their
// place in 32-bit pixels, widened.
VELMOR_AVX512 inline __m512i Placed32(__m512i values, __m128i down, __m128i up, bool upper) {
  const __m512i kept = _mm512_srl_epi16(values, down);
  const __m512i zero = _mm512_setzero_si512();
  return _mm512_sll_epi32(upper ? _mm512_unpackhi_epi16(kept, zero) : _mm512_unpacklo_epi16(kept, zero), up);
}

VELMOR_AVX512 inline __m512i Pixels16(const Colours& c, const Shifts& s) {
  return _mm512_or_si512(
      _mm512_or_si512(Placed16(c.red, s.redDown, s.redUp), Placed16(c.green, s.greenDown, s.greenUp)),
      Placed16(c.blue, s.blueDown, s.blueUp));
}

VELMOR_AVX512 inline __m512i Pixels32(const Colours& c, const Shifts& s, bool upper) {
  return _mm512_or_si512(_mm512_or_si512(Placed32(c.red, s.redDown, s.redUp, upper),
                                         Placed32(c.green, s.greenDown, s.greenUp, upper)),
                         Placed32(c.blue, s.blueDown, s.blueUp, upper));
}

// Lanes of two vectors, by 64-bit element (those of the second count from
// 8): lane k of each in turn from the lower or upper two lanes, or the
// lower or upper two lanes of each.
VELMOR_AVX512 inline __m512i LowerLanesInTurn() { return _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0); }
VELMOR_AVX512 inline __m512i UpperLanesInTurn() { return _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4); }
VELMOR_AVX512 inline __m512i LowerLanesOfEach() { return _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0); }
VELMOR_AVX512 inline __m512i UpperLanesOfEach() { return _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4); }

// 64 pixels of 16 bits from the colours of their two halves.
VELMOR_AVX512 inline void Store(const Colours& low, const Colours& high, const Shifts& s, std::uint16_t* out) {
  const __m512i first = Pixels16(low, s);    // in lane k, pixels 16k to 16k + 7
  const __m512i second = Pixels16(high, s);  // the eight after them
  _mm512_storeu_si512(out, _mm512_permutex2var_epi64(first, LowerLanesInTurn(), second));
  _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi64(first, UpperLanesInTurn(), second));
}

// 64 pixels of 32 bits from the colours of their two halves.
VELMOR_AVX512 inline void Store(const Colours& low, const Colours& high, const Shifts& s, std::uint32_t* out) {
  // In lane k, pixels 16k to 16k + 3, 16k + 4 to 16k + 7, and so on.
  const __m512i quarters[4] = {Pixels32(low, s, false), Pixels32(low, s, true), Pixels32(high, s, false),
                               Pixels32(high, s, true)};
  // Lanes 0 and 1 of each quarter in turn, lanes 2 and 3 in turn.
  const __m512i firstLower = _mm512_permutex2var_epi64(quarters[0], LowerLanesInTurn(), quarters[1]);
  const __m512i firstUpper = _mm512_permutex2var_epi64(quarters[0], UpperLanesInTurn(), quarters[1]);
  const __m512i secondLower = _mm512_permutex2var_epi64(quarters[2], LowerLanesInTurn(), quarters[3]);
  const __m512i secondUpper = _mm512_permutex2var_epi64(quarters[2], UpperLanesInTurn(), quarters[3]);
  _mm512_storeu_si512(out, _mm512_permutex2var_epi64(firstLower, LowerLanesOfEach(), secondLower));
  _mm512_storeu_si512(out + 16, _mm512_permutex2var_epi64(firstLower, UpperLanesOfEach(), secondLower));
  _mm512_storeu_si512(out + 32, _mm512_permutex2var_epi64(firstUpper, LowerLanesOfEach(), secondUpper));
  _mm512_storeu_si512(out + 48, _mm512_permutex2var_epi64(firstUpper, UpperLanesOfEach(), secondUpper));
}

template <typename Pixel>
VELMOR_AVX512 std::uint32_t VectorRows(const YuvRows& rows, const PixelPlaces& places, Pixel* const out[2]) {
  const Shifts shifts = ShiftsOf(places);
  const __m512i zero = _mm512_setzero_si512();
  std::uint32_t x = 0;
  for (; x + 64 <= rows.width; x += 64) {
    const Terms terms = TermsAt(rows, x);
    for (int r = 0; r < rows.count; ++r) {
      const __m512i luma = _mm512_loadu_si512(rows.luma[r] + x);
      const Colours low = ColoursOf(_mm512_unpacklo_epi8(luma, zero), terms, false);
      const Colours high = ColoursOf(_mm512_unpackhi_epi8(luma, zero), terms, true);
      Store(low, high, shifts, out[r] + x);
    }
  }
  return x;
}

}  // namespace

const YuvKernels* Avx512YuvKernels() {
  static const YuvKernels avx512{"avx512", VectorRows<std::uint16_t>, VectorRows<std::uint32_t>};
  static const YuvKernels* usable =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") ? &avx512 : nullptr;
  return usable;
}

}  // namespace mpeg_component

#else

namespace mpeg_component {
const YuvKernels* Avx512YuvKernels() { return nullptr; }
}  // namespace mpeg_component

#endif
