/*
 * Implements the eight mix kernels on one zero-order-hold loop, HoldResample, which each kernel
 * fills in with a reader that turns a source sample into a value and a writer that stores or adds
 * that value at the output. The 16-bit kernels read through Scaled16, which applies the 16.16
 * gain; the 8-bit kernels read through the caller's 256-entry translation table. Every sum or
 * scaled value is saturated before it is narrowed to the output width. Copies that change nothing
 * skip the loop and use memcpy or a plain byte-swap loop. DefaultMixKernels returns the kernels in
 * MixKernelIndex order.
 */
#include "audio/mixer/mix_kernels.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_fields.h"

namespace vorlak::audio::mixer {
namespace {

// The zero-order hold shared by every kernel: `read` turns the source
// sample at a pointer into a value, `put` stores or adds it at a pointer.
template <typename Read, typename Put>
inline void HoldResample(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                         std::uint32_t sourceStep, std::uint32_t rateStep, Read read, Put put) {
  // A zero step would never write and would read on without end.
  if (count == 0 || rateStep == 0) return;
  auto* out = static_cast<std::uint8_t*>(dest);
  const auto* in = static_cast<const std::uint8_t*>(source);
  // Holds the part of an output sample still owed to the current source sample, and is below
  // kUnityStep after each inner loop. It is 64 bits wide so that adding a large rate step to that
  // remainder cannot overflow.
  std::uint64_t accumulator = 0;
  for (;;) {
    const auto value = read(in);
    accumulator += rateStep;
    // At rate 0x8000 the first source sample leaves 0x8000 and is skipped, and the second reaches
    // 0x10000 and is written once, so {1,2,3,4} becomes {2,4}. At 0x20000 each sample is written
    // twice.
    while (accumulator >= kUnityStep) {
      put(out, value);
      out += destStep;
      accumulator -= kUnityStep;
      // The loop returns here, before in moves on, so the kernel never reads a source sample
      // beyond the one behind its last write.
      if (--count == 0) return;
    }
    in += sourceStep;
  }
}

// Saturate to the signed range of the output sample. Clamp16 takes 64 bits so that a gain-scaled
// sum is clamped before it is narrowed.
inline std::int32_t Clamp8(std::int32_t value) { return std::clamp(value, -128, 127); }
inline std::int32_t Clamp16(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// memcpy reads a sample at any alignment without breaking aliasing rules.
inline std::int16_t LoadNative16(const std::uint8_t* at) {
  std::int16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
inline std::int16_t LoadBig16(const std::uint8_t* at) {
  return static_cast<std::int16_t>(platform::LoadBigEndianU16(at));
}
// Callers clamp or bound the value first, so the narrowing cast keeps it unchanged.
inline void Store16(std::uint8_t* at, std::int32_t value) {
  const auto sample = static_cast<std::int16_t>(value);
  std::memcpy(at, &sample, sizeof sample);
}

// The 16-bit source scaled by the gain; the product is 64 bits wide so a
// gain above 1.0 gives a large value that saturates, never a wrapped one.
template <std::int16_t (*Load)(const std::uint8_t*)>
struct Scaled16 {
  std::int32_t gain;
  // Example: 20000 at gain 0x30000 gives 60000, which Clamp16 then saturates to 32767.
  std::int64_t operator()(const std::uint8_t* at) const { return (std::int64_t{Load(at)} * gain) >> 16; }
};

struct Translated8 {
  const std::uint8_t* table;
  // Re-centres the translated unsigned byte to -128..127 so that it can be added to a signed
  // sample.
  std::int32_t operator()(const std::uint8_t* at) const { return table[*at] - 128; }
};

template <std::int16_t (*Load)(const std::uint8_t*)>
void Copy16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep, std::uint32_t sourceStep,
            std::uint32_t rateStep, std::int32_t gain) {
  HoldResample(dest, source, count, destStep, sourceStep, rateStep, Scaled16<Load>{gain},
               [](std::uint8_t* at, std::int64_t value) { Store16(at, Clamp16(value)); });
}

template <std::int16_t (*Load)(const std::uint8_t*)>
void Add16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep, std::uint32_t sourceStep,
           std::uint32_t rateStep, std::int32_t gain) {
  HoldResample(dest, source, count, destStep, sourceStep, rateStep, Scaled16<Load>{gain},
               [](std::uint8_t* at, std::int64_t value) { Store16(at, Clamp16(LoadNative16(at) + value)); });
}

// Only packed mono 16-bit data at unity rate and unity gain can skip the resampling loop.
bool PlainCopy16(std::uint32_t destStep, std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain) {
  return destStep == 2 && sourceStep == 2 && rateStep == kUnityStep && gain == kUnityGain;
}

}  // namespace

void mixAdd8(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep, std::uint32_t sourceStep,
             std::uint32_t rateStep, std::int32_t, std::uint32_t, const std::uint8_t* table) {
  HoldResample(dest, source, count, destStep, sourceStep, rateStep, Translated8{table},
               [](std::uint8_t* at, std::int32_t value) {
                 *at = static_cast<std::uint8_t>(Clamp8(*at - 128 + value) + 128);
               });
}

void mixAdd8To16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                 std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t, std::uint32_t,
                 const std::uint8_t* table) {
  // Only the high byte (the second, in little-endian order) takes the sum.
  HoldResample(dest, source, count, destStep, sourceStep, rateStep, Translated8{table},
               [](std::uint8_t* at, std::int32_t value) {
                 // Example: high byte 0x12 (18) plus source 200 (translated to 72) gives 90,
                 // stored as 0x5A. The low byte is never touched.
                 at[1] = static_cast<std::uint8_t>(Clamp8(static_cast<std::int8_t>(at[1]) + value));
               });
}

void mixAdd16Big(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                 std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain, std::uint32_t,
                 const std::uint8_t*) {
  Add16<LoadBig16>(dest, source, count, destStep, sourceStep, rateStep, gain);
}

void mixAdd16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
              std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain, std::uint32_t,
              const std::uint8_t*) {
  Add16<LoadNative16>(dest, source, count, destStep, sourceStep, rateStep, gain);
}

void mixCopy8(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
              std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t, std::uint32_t unity,
              const std::uint8_t* table) {
  // With an identity table (unity set) and packed same-rate bytes, the result equals the source,
  // so the table is never read.
  if (unity != 0 && destStep == 1 && sourceStep == 1 && rateStep == kUnityStep) {
    std::memcpy(dest, source, count);
    return;
  }
  // The translated byte is stored as it is, without re-centring, because source and output share
  // the unsigned 8-bit form.
  HoldResample(dest, source, count, destStep, sourceStep, rateStep,
               [table](const std::uint8_t* at) { return table[*at]; },
               [](std::uint8_t* at, std::uint8_t value) { *at = value; });
}

void mixCopy8To16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                  std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t, std::uint32_t,
                  const std::uint8_t* table) {
  HoldResample(dest, source, count, destStep, sourceStep, rateStep, Translated8{table},
               [](std::uint8_t* at, std::int32_t value) { Store16(at, value * 256); });
}

void mixCopy16Big(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
                  std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain, std::uint32_t,
                  const std::uint8_t*) {
  if (PlainCopy16(destStep, sourceStep, rateStep, gain)) {
    auto* out = static_cast<std::uint8_t*>(dest);
    const auto* in = static_cast<const std::uint8_t*>(source);
    // Only converts each big-endian sample to native order; no gain or resampling is needed on
    // this path.
    for (std::uint32_t i = 0; i < count; ++i) Store16(out + 2 * i, LoadBig16(in + 2 * i));
    return;
  }
  Copy16<LoadBig16>(dest, source, count, destStep, sourceStep, rateStep, gain);
}

void mixCopy16(void* dest, const void* source, std::uint32_t count, std::uint32_t destStep,
               std::uint32_t sourceStep, std::uint32_t rateStep, std::int32_t gain, std::uint32_t,
               const std::uint8_t*) {
  if (PlainCopy16(destStep, sourceStep, rateStep, gain)) {
    // The byte count is formed in size_t from the sample count.
    std::memcpy(dest, source, std::size_t{count} * 2);
    return;
  }
  Copy16<LoadNative16>(dest, source, count, destStep, sourceStep, rateStep, gain);
}

MixKernelTable DefaultMixKernels() {
  // The order must match MixKernelIndex, because callers and the accelerated library index the
  // table by those constants.
  return {{mixAdd8, mixAdd8To16, mixAdd16Big, mixAdd16, mixCopy8, mixCopy8To16, mixCopy16Big, mixCopy16}};
}

}  // namespace vorlak::audio::mixer
