// Rows of a sample table laid down several at a time: four 32-bit values
// side by side where the processor has AVX, eight where it has AVX2. Both
// are checked at run time (WidestLanes), so the library runs on any x86-64
// processor.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace movielib::core::moviefile {

using Lanes = std::uint32_t __attribute__((vector_size(16)));
using WideLanes = std::uint32_t __attribute__((vector_size(32)));

#if defined(__x86_64__)
#define VELMOR_LANES_TARGET __attribute__((target("avx")))
#define VELMOR_WIDE_TARGET __attribute__((target("avx2")))
#define VELMOR_HAS_LANES 1
#else
#define VELMOR_LANES_TARGET
#define VELMOR_WIDE_TARGET
#define VELMOR_HAS_LANES 0
#endif

enum class LaneWidth : std::uint8_t { kOne = 1, kFour = 4, kEight = 8 };

// The widest steps this processor can take, unless a test has asked for
// narrower ones.
LaneWidth WidestLanes();

// Lays rows down no wider than `widest` from now on, so that a test can
// check every width gives the same rows.
void LimitLanesForTesting(LaneWidth widest);

#if VELMOR_HAS_LANES
VELMOR_LANES_TARGET inline Lanes SameLanes(std::uint32_t value) { return Lanes{value, value, value, value}; }

// Four big-endian 32-bit values.
VELMOR_LANES_TARGET inline Lanes LoadBigEndianLanes(const std::uint8_t* bytes) {
  using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
  Bytes16 lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return reinterpret_cast<Lanes>(
      __builtin_shufflevector(lanes, lanes, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
}

// Each lane the larger of the two, unsigned.
VELMOR_LANES_TARGET inline Lanes LargerLanes(Lanes a, Lanes b) {
  return reinterpret_cast<Lanes>(_mm_max_epu32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}

VELMOR_WIDE_TARGET inline WideLanes SameWideLanes(std::uint32_t value) {
  return reinterpret_cast<WideLanes>(_mm256_set1_epi32(static_cast<int>(value)));
}

// Lanes 0-3 from `low`, 4-7 from `high`.
VELMOR_WIDE_TARGET inline WideLanes JoinLanes(Lanes low, Lanes high) {
  return reinterpret_cast<WideLanes>(_mm256_set_m128i(reinterpret_cast<__m128i>(high), reinterpret_cast<__m128i>(low)));
}

VELMOR_WIDE_TARGET inline Lanes LowLanes(WideLanes lanes) {
  return reinterpret_cast<Lanes>(_mm256_castsi256_si128(reinterpret_cast<__m256i>(lanes)));
}

VELMOR_WIDE_TARGET inline Lanes HighLanes(WideLanes lanes) {
  return reinterpret_cast<Lanes>(_mm256_extracti128_si256(reinterpret_cast<__m256i>(lanes), 1));
}

// Eight big-endian 32-bit values.
VELMOR_WIDE_TARGET inline WideLanes LoadBigEndianWideLanes(const std::uint8_t* bytes) {
  const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4,
                                        11, 10, 9, 8, 15, 14, 13, 12);
  const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
  return reinterpret_cast<WideLanes>(_mm256_shuffle_epi8(lanes, swap));
}

VELMOR_WIDE_TARGET inline WideLanes LargerWideLanes(WideLanes a, WideLanes b) {
  return reinterpret_cast<WideLanes>(_mm256_max_epu32(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}

// Each half of four lanes shifted up by `lanes` lanes, zeros coming in:
// the halves stay apart.
template <int kLanes>
VELMOR_WIDE_TARGET inline WideLanes ShiftUpInHalves(WideLanes value) {
  return reinterpret_cast<WideLanes>(_mm256_slli_si256(reinterpret_cast<__m256i>(value), 4 * kLanes));
}
#endif

}  // namespace movielib::core::moviefile
