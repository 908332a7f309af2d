// Constant tables of MPEG audio Layers I and II: bitrates, sample rates,
// scale factors, the Layer II allocation tables and quantiser classes, and
// the synthesis window.
#pragma once

#include <array>
#include <cstdint>

namespace vorlak::audio::mpeg {

// Kilobits per second by [MPEG-1 ? 0 : 1][layer - 1][bitrate index]; index 0
// is free format and 15 is reserved (0 here).
extern const std::uint16_t kBitrateKbps[2][2][16];
// Frames per second by [MPEG-1 ? 0 : 1][sample rate index]; index 3 reserved.
extern const std::uint32_t kSampleRates[2][4];

// 2^(1 - i/3) for the 63 scale factor indexes; index 63 is not a scale
// factor and stands for silence, so damaged data stays bounded.
extern const std::array<float, 64> kScaleFactors;

// A Layer II quantiser: steps in [1, 65535]; grouped quantisers pack three
// samples into one code word of codeBits bits.
struct QuantClass {
  std::uint16_t steps;
  std::uint8_t codeBits;
  bool grouped;
};
inline constexpr int kQuantClassCount = 17;
inline constexpr QuantClass kQuantClasses[kQuantClassCount] = {
    {3, 5, true},      {5, 7, true},      {7, 3, false},     {9, 10, true},     {15, 4, false},    {31, 5, false},
    {63, 6, false},    {127, 7, false},   {255, 8, false},   {511, 9, false},   {1023, 10, false}, {2047, 11, false},
    {4095, 12, false}, {8191, 13, false}, {16383, 14, false}, {32767, 15, false}, {65535, 16, false},
};

// One subband's row of an allocation table: allocation codes are
// allocationBits wide; code c > 0 selects quant class classes[c].
struct AllocationRow {
  std::uint8_t allocationBits;
  std::uint8_t classes[16];
};

// A whole Layer II allocation table: subbands rows for the first subbands,
// silence above them.
struct LayerTwoTable {
  int subbands;
  const AllocationRow* rows[32];
};

// The table an MPEG-1 frame uses for its sample rate and bitrate per
// channel (kbit/s), or null when that pair is not one MPEG-1 allows.
const LayerTwoTable* LayerTwoTableFor(int sampleRateIndex, unsigned kbpsPerChannel);
// The table of every lower-sample-rate frame.
const LayerTwoTable& LayerTwoLowRateTable();

// The synthesis window: 512 coefficients, already at 16-bit output scale.
extern const std::array<float, 512> kSynthesisWindow;

}  // namespace vorlak::audio::mpeg
