// The mixer's inner loops: eight kernels that store or add one channel of a
// source into one channel of the output, resampling by zero-order hold.
//
// A kernel writes exactly `count` output samples, one every `destStep`
// bytes. It reads the current source sample, adds the rate step (16.16,
// output samples per source sample) to an accumulator that starts at 0, and
// writes that sample while the accumulator holds a whole unit; then it moves
// to the next source sample (`sourceStep` bytes on). A rate step of 0x20000
// writes every source sample twice, 0x8000 every second one. It never reads
// a source sample it does not need for the `count` writes.
//
// 8-bit kernels translate each unsigned source byte through the 256-byte
// table first. 16-bit kernels scale each signed source sample by the 16.16
// gain. Every result saturates to the destination's range; products are
// formed wide enough that a gain above 1.0 never wraps round.
#pragma once

#include <cstdint>

namespace vorlak::audio::mixer {

using MixKernel = void (*)(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                           std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain,
                           std::uint32_t unity, const std::uint8_t* table);

inline constexpr std::uint32_t kUnityStep = 0x10000;
inline constexpr std::int32_t kUnityGain = 0x10000;

enum MixKernelIndex : int {
  kMixAdd8 = 0,       // 8-bit source into 8-bit output
  kMixAdd8To16 = 1,   // 8-bit source into the high byte of 16-bit output
  kMixAdd16Big = 2,   // big-endian 16-bit source into 16-bit output
  kMixAdd16 = 3,      // native-order 16-bit source into 16-bit output
  kMixCopy8 = 4,
  kMixCopy8To16 = 5,  // stores (table value - 128) << 8
  kMixCopy16Big = 6,
  kMixCopy16 = 7,
  kMixKernelCount = 8,
};

// Its address goes to the optional accelerated kernel library, which may
// replace any entry; replacements keep the argument list and results.
struct MixKernelTable {
  MixKernel kernels[kMixKernelCount];
};

void mixAdd8(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
             std::uint32_t, const std::uint8_t*);
void mixAdd8To16(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                 std::uint32_t, const std::uint8_t*);
void mixAdd16Big(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                 std::uint32_t, const std::uint8_t*);
void mixAdd16(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
              std::uint32_t, const std::uint8_t*);
void mixCopy8(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
              std::uint32_t, const std::uint8_t*);
void mixCopy8To16(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                  std::uint32_t, const std::uint8_t*);
void mixCopy16Big(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
                  std::uint32_t, const std::uint8_t*);
void mixCopy16(void*, const void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::int32_t,
               std::uint32_t, const std::uint8_t*);

// The eight kernels above, in index order.
MixKernelTable DefaultMixKernels();

}  // namespace vorlak::audio::mixer
