#include "audio/mpeg/mpeg_synthesis.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/mpeg/mpeg_tables.h"

namespace vorlak::audio::mpeg {

namespace {

// 1 / (2 cos((2k + 1) pi / 2n)) for the butterflies of an n-point transform.
template <int N>
const std::array<float, N / 2>& ButterflyFactors() {
  static const std::array<float, N / 2> factors = [] {
    std::array<float, N / 2> made{};
    for (int k = 0; k < N / 2; ++k)
      made[k] = static_cast<float>(1.0 / (2.0 * std::cos((2 * k + 1) * std::numbers::pi / (2.0 * N))));
    return made;
  }();
  return factors;
}

// out[m] = sum over k of in[k] cos((2k + 1) m pi / 2N), split recursively
// into the sums and the scaled differences of mirrored inputs.
template <int N>
struct Cosine {
  static void Transform(const float* in, float* out) {
    constexpr int kHalf = N / 2;
    const auto& factors = ButterflyFactors<N>();
    float sums[kHalf];
    float differences[kHalf];
    for (int k = 0; k < kHalf; ++k) {
      sums[k] = in[k] + in[N - 1 - k];
      differences[k] = (in[k] - in[N - 1 - k]) * factors[k];
    }
    float even[kHalf];
    float odd[kHalf];
    Cosine<kHalf>::Transform(sums, even);
    Cosine<kHalf>::Transform(differences, odd);
    for (int m = 0; m < kHalf - 1; ++m) {
      out[2 * m] = even[m];
      out[2 * m + 1] = odd[m] + odd[m + 1];
    }
    out[N - 2] = even[kHalf - 1];
    out[N - 1] = odd[kHalf - 1];
  }
};

template <>
struct Cosine<1> {
  static void Transform(const float* in, float* out) { out[0] = in[0]; }
};

// The hot loop is built twice, for processors with AVX2 and for all others,
// and picked when the program loads; both compute the same sums in the
// same order, so the output does not depend on the processor.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MPEG_SYNTHESIS_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MPEG_SYNTHESIS_CLONES
#endif

// Eight floats, one register with AVX, two without; the unaligned kind
// reads them in place from the history and the window.
typedef float Oct __attribute__((vector_size(32)));
typedef float OctUnaligned __attribute__((vector_size(32), aligned(4), may_alias));

// Filters slots of 32 subband samples into 32 output samples each.
// history holds 16 matrixed slots of 64 values, the newest at *position.
MPEG_SYNTHESIS_CLONES
void SynthesizeSlots(float (*history)[64], int* position, const float (*subbands)[32], int slots, float* output) {
  const float* window = kSynthesisWindow.data();
  int newest = *position;
  for (int s = 0; s < slots; ++s, output += 32) {
    // The 64 matrixed values cos((16 + i)(2k + 1) pi / 64) summed over k
    // all come from one 32-point cosine transform x: its mirror images with
    // signs, and 0 at i = 16.
    float x[32];
    Cosine<32>::Transform(subbands[s], x);
    newest = (newest + 15) & 15;
    float* v = history[newest];
    for (int i = 0; i < 16; ++i) v[i] = x[16 + i];
    v[16] = 0.0f;
    for (int i = 17; i < 32; ++i) v[i] = -x[48 - i];
    for (int i = 32; i < 48; ++i) v[i] = -x[48 - i];
    for (int i = 48; i < 64; ++i) v[i] = -x[i - 48];

    // Windowing: output j sums, over the 16 slots of history, the first
    // half of even-aged slots and the second half of odd-aged ones. The 32
    // sums stay in registers, eight to a vector, for the whole pass.
    Oct sum0 = {}, sum1 = {}, sum2 = {}, sum3 = {};
    for (int age = 0; age < 16; ++age) {
      const auto* slot = reinterpret_cast<const OctUnaligned*>(history[(newest + age) & 15] + (age & 1) * 32);
      const auto* taps = reinterpret_cast<const OctUnaligned*>(window + 32 * age);
      sum0 += slot[0] * taps[0];
      sum1 += slot[1] * taps[1];
      sum2 += slot[2] * taps[2];
      sum3 += slot[3] * taps[3];
    }
    std::memcpy(output, &sum0, sizeof(Oct));
    std::memcpy(output + 8, &sum1, sizeof(Oct));
    std::memcpy(output + 16, &sum2, sizeof(Oct));
    std::memcpy(output + 24, &sum3, sizeof(Oct));
  }
  *position = newest;
}

}  // namespace

void SynthesisFilter::Reset() {
  std::memset(history_, 0, sizeof(history_));
  position_ = 0;
}

void SynthesisFilter::Run(const float (*subbands)[32], int slots, float* output) {
  SynthesizeSlots(history_, &position_, subbands, slots, output);
}

}  // namespace vorlak::audio::mpeg
