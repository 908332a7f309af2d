// IMA ADPCM arithmetic shared by every ADPCM decoder: the difference each
// nibble adds at each of the 89 step sizes (built once, kept while any
// decoder holds it), the step index adjustment, and the per-channel kernel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio/container/adpcm_seek_table.h"

namespace vorlak::audio::decode {

inline constexpr int kAdpcmStepCount = 89;

// table[stepIndex * 16 + nibble]: the signed difference the nibble adds.
using AdpcmDifferenceTable = std::array<std::int32_t, kAdpcmStepCount * 16>;

// The step size at a step index (0..88), and the index that follows a
// nibble, clamped to 0..88.
std::int32_t AdpcmStep(int stepIndex);
int AdpcmNextStepIndex(int stepIndex, int nibble);

// The shared table; it is freed when the last holder lets go.
std::shared_ptr<const AdpcmDifferenceTable> AcquireAdpcmDifferenceTable();

// Decodes count samples of one channel into out: int16 in processor order,
// outStride bytes apart (out need not be aligned). Mono data holds two
// samples per byte, high nibble first; stereo data one sample of each
// channel per byte, channel 0 in the high nibble.
struct AdpcmNibbles {
  const std::uint8_t* bytes = nullptr;
  bool interleaved = false;  // stereo: one nibble of each byte belongs to this channel
  bool lowNibble = false;    // mono: where to start; stereo: which nibble is the channel's
};
void DecodeAdpcmChannel(const AdpcmDifferenceTable& table, AdpcmNibbles source, std::size_t count,
                        std::uint8_t* out, std::size_t outStride, container::AdpcmChannelState& state);

}  // namespace vorlak::audio::decode
