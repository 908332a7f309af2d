/*
 * Checks the default mix kernels against hand-worked cases and for reads past the source. The
 * first test runs a table of cases, each giving a kernel index, source bytes, starting output
 * bytes, steps, rate, gain and a table choice, and compares the whole output buffer afterwards.
 * The second test resamples a heap buffer of exactly nine samples at several rates and checks that
 * the last requested sample was written.
 */
#include "audio/mixer/mix_kernels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vorlak::audio::mixer {
namespace {

// Native byte order, as LoadNative16 reads it.
std::vector<std::uint8_t> Bytes16(std::vector<std::int16_t> samples) {
  std::vector<std::uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// High byte first, the layout the Big kernels expect.
std::vector<std::uint8_t> Big16(std::vector<std::int16_t> samples) {
  std::vector<std::uint8_t> bytes;
  for (std::int16_t s : samples) {
    bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    bytes.push_back(static_cast<std::uint8_t>(s));
  }
  return bytes;
}

struct Tables {
  std::uint8_t identity[256];
  std::uint8_t half[256];  // 8-bit samples at half volume
  Tables() {
    for (int i = 0; i < 256; ++i) {
      identity[i] = static_cast<std::uint8_t>(i);
      // Halves each sample around the 128 centre: 0 maps to 64 and 255 maps to 191, the values the
      // table case expects.
      half[i] = static_cast<std::uint8_t>(((i - 128) >> 1) + 128);
    }
  }
};

struct KernelCase {
  const char* name;
  int kernel;
  std::vector<std::uint8_t> source;
  std::vector<std::uint8_t> dest;  // before
  std::uint32_t count;
  std::uint32_t destStep;
  std::uint32_t sourceStep;
  std::uint32_t rate;
  // A 16.16 gain. The 8-bit kernels scale only through the table, so their cases pass 0.
  std::int32_t gain;
  // Also selects the unity argument. The half table is passed with unity 0 so that mixCopy8 cannot
  // take its memcpy path and skip the table.
  bool halfTable;
  std::vector<std::uint8_t> expected;  // dest after
};

TEST(MixKernelsTest, EachKernelResamplesScalesAndSaturates) {
  const Tables tables;
  const KernelCase cases[] = {
      {"copy16 holds each frame twice at step 2", kMixCopy16, Bytes16({100, -200}), Bytes16({0, 0, 0, 0}), 4, 2, 2,
       0x20000, 0x10000, false, Bytes16({100, 100, -200, -200})},
      {"copy16 keeps every second frame at step 1/2", kMixCopy16, Bytes16({1, 2, 3, 4}), Bytes16({0, 0}), 2, 2, 2,
       0x8000, 0x10000, false, Bytes16({2, 4})},
      {"copy16 fast path is a plain copy", kMixCopy16, Bytes16({7, -7, 32767}), Bytes16({0, 0, 0}), 3, 2, 2,
       0x10000, 0x10000, false, Bytes16({7, -7, 32767})},
      {"copy16 gain 3 saturates, never wraps", kMixCopy16, Bytes16({20000, -20000, 100}), Bytes16({0, 0, 0}), 3, 2,
       2, 0x10000, 0x30000, false, Bytes16({32767, -32768, 300})},
      {"copy16 into the left of stereo frames", kMixCopy16, Bytes16({1, 2}), Bytes16({9, 9, 9, 9}), 2, 4, 2,
       0x10000, 0x10000, false, Bytes16({1, 9, 2, 9})},
      {"copy16big swaps bytes", kMixCopy16Big, Big16({0x1234, -2}), Bytes16({0, 0}), 2, 2, 2, 0x10000, 0x10000,
       false, Bytes16({0x1234, -2})},
      {"copy16big scales by half", kMixCopy16Big, Big16({1000, -1000}), Bytes16({0, 0}), 2, 2, 2, 0x10000, 0x8000,
       false, Bytes16({500, -500})},
      {"add16 saturates both ways", kMixAdd16, Bytes16({10000, -10000, 5}), Bytes16({30000, -30000, 5}), 3, 2, 2,
       0x10000, 0x10000, false, Bytes16({32767, -32768, 10})},
      {"add16 with gain 2.5 saturates", kMixAdd16, Bytes16({30000}), Bytes16({-1000}), 1, 2, 2, 0x10000, 0x28000,
       false, Bytes16({32767})},
      {"add16big at step 2", kMixAdd16Big, Big16({256}), Bytes16({1000, 1}), 2, 2, 2, 0x20000, 0x10000, false,
       Bytes16({1256, 257})},
      {"copy8 fast path", kMixCopy8, {0, 128, 255}, {1, 1, 1}, 3, 1, 1, 0x10000, 0, false, {0, 128, 255}},
      {"copy8 through the table", kMixCopy8, {0, 255}, {1, 1}, 2, 1, 1, 0x10000, 0, true, {64, 191}},
      {"copy8 into stereo at step 2", kMixCopy8, {10}, {1, 1, 1, 1}, 2, 2, 1, 0x20000, 0, false, {10, 1, 10, 1}},
      {"add8 saturates both ways", kMixAdd8, {250, 5, 130}, {250, 5, 130}, 3, 1, 1, 0x10000, 0, false,
       {255, 0, 132}},
      {"copy8to16 centres and widens", kMixCopy8To16, {0, 255, 128}, Bytes16({1, 1, 1}), 3, 2, 1, 0x10000, 0, false,
       Bytes16({-32768, 127 * 256, 0})},
      {"add8to16 adds into the high byte only", kMixAdd8To16, {200, 200}, Bytes16({0x1234, 0x6434}), 2, 2, 1,
       0x10000, 0, false, Bytes16({0x5A34, 0x7F34})},
  };
  const MixKernelTable table = DefaultMixKernels();
  for (const KernelCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> dest = c.dest;
    const std::uint8_t* translation = c.halfTable ? tables.half : tables.identity;
    // unity is 1 exactly when the identity table is passed.
    table.kernels[c.kernel](dest.data(), c.source.data(), c.count, c.destStep, c.sourceStep, c.rate, c.gain,
                            c.halfTable ? 0 : 1, translation);
    // The whole buffer is compared, so bytes between stepped writes must keep their starting
    // values.
    EXPECT_EQ(dest, c.expected);
  }
}

// Kernels read only the source frames they need: a span that ends at the
// end of a buffer never reads past it (the sanitizer watches the reads).
TEST(MixKernelsTest, ReadsNoSourceFrameBeyondTheLastWritten) {
  const MixKernelTable table = DefaultMixKernels();
  for (std::uint32_t rate : {0x8000u, 0x10000u, 0x18000u, 0x20000u, 0x2AAAAu}) {
    SCOPED_TRACE(rate);
    const std::uint32_t frames = 9;
    // A heap array of exactly nine samples, so any read past the last sample falls outside the
    // allocation.
    auto source = std::make_unique<std::int16_t[]>(frames);
    for (std::uint32_t i = 0; i < frames; ++i) source[i] = static_cast<std::int16_t>(i + 1);
    // Truncated so that the writes end within the ninth source sample. At 0x18000, nine samples
    // give 13.5, so there are 13 writes and the last comes from sample 9. At 0x2AAAA there are 23.
    const auto count = static_cast<std::uint32_t>((std::uint64_t{frames} * rate) >> 16);
    std::vector<std::int16_t> dest(count);
    // Gain 2 keeps every source value (1 to 9) nonzero and in range. The table is null because
    // 16-bit kernels never read it.
    table.kernels[kMixCopy16](dest.data(), source.get(), count, 2, 2, rate, 0x20000, 0, nullptr);
    // dest starts zeroed, so a nonzero last sample shows that all count writes took place.
    EXPECT_NE(dest.back(), 0);
  }
}

}  // namespace
}  // namespace vorlak::audio::mixer
