#include "gdi/five_bit_rows.h"

#include <cstddef>
#include <cstring>

namespace platform::gdi {
namespace {

// The compiler turns the loop into vector arithmetic, several times quicker
// than a table of every value.
template <int GreenBits>
inline void FiveBitChannelsRowBody(const std::uint8_t* from, int count, std::uint32_t* out) {
  constexpr std::uint32_t kGreenMask = (1u << GreenBits) - 1;
  for (int i = 0; i < count; ++i) {
    std::uint16_t raw;
    std::memcpy(&raw, from + static_cast<std::ptrdiff_t>(i) * 2, 2);
    const std::uint32_t red = (raw >> (5 + GreenBits)) & 0x1Fu;
    const std::uint32_t green = (raw >> 5) & kGreenMask;
    const std::uint32_t blue = raw & 0x1Fu;
    out[i] = (((red << 3) | (red >> 2)) << 16) | (((green << (8 - GreenBits)) | (green >> (2 * GreenBits - 8))) << 8) |
             (blue << 3) | (blue >> 2);
  }
}

// Built for AVX2 as well, and chosen by asking the processor, not by the
// loader: a function the loader picks (target_clones) runs its chooser
// while it relocates the library, before anything else is set up, and the
// fuzz build's coverage calls in that chooser crash every fuzz target at
// start.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMOR_FIVE_BIT_ROWS_AVX2 1

template <int GreenBits>
__attribute__((target("avx2"))) void FiveBitChannelsRowWide(const std::uint8_t* from, int count, std::uint32_t* out) {
  FiveBitChannelsRowBody<GreenBits>(from, count, out);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has;
}
#endif

template <int GreenBits>
void FiveBitChannelsRow(const std::uint8_t* from, int count, std::uint32_t* out, RowInstructions instructions) {
#if defined(VELMOR_FIVE_BIT_ROWS_AVX2)
  if (instructions == RowInstructions::kWidest && HasAvx2()) {
    FiveBitChannelsRowWide<GreenBits>(from, count, out);
    return;
  }
#else
  (void)instructions;
#endif
  FiveBitChannelsRowBody<GreenBits>(from, count, out);
}

}  // namespace

void FiveSixFiveRow(const std::uint8_t* from, int count, std::uint32_t* out, RowInstructions instructions) {
  FiveBitChannelsRow<6>(from, count, out, instructions);
}

void FiveFiveFiveRow(const std::uint8_t* from, int count, std::uint32_t* out, RowInstructions instructions) {
  FiveBitChannelsRow<5>(from, count, out, instructions);
}

}  // namespace platform::gdi
