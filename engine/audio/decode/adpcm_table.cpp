/*
 * Decodes IMA ADPCM nibbles into 16-bit samples. BuildTable precomputes the signed predictor
 * difference for every step index and nibble. AcquireAdpcmDifferenceTable shares one built table
 * among callers that hold it at the same time. DecodeAdpcmChannel adds table entries to a clamped
 * predictor while AdpcmNextStepIndex moves the step index. Predictor and index are read from and
 * written back to the channel state, so consecutive calls continue one stream.
 */
#include "audio/decode/adpcm_table.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/lock_order.h"

namespace vorlak::audio::decode {
namespace {

constexpr std::array<std::int32_t, kAdpcmStepCount> kSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

static_assert(kSteps[kAdpcmStepCount - 1] == 32767, "the step table has 89 entries");

// Indexed by the nibble's magnitude bits only: magnitudes 0 to 3 lower the index by one, and 4 to
// 7 raise it by 2, 4, 6 or 8.
constexpr std::array<int, 8> kIndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};

AdpcmDifferenceTable BuildTable() {
  AdpcmDifferenceTable table{};
  for (int index = 0; index < kAdpcmStepCount; ++index) {
    const std::int32_t step = kSteps[index];
    for (int nibble = 0; nibble < 16; ++nibble) {
      // For step 16 and nibble 13 (sign 8, bits 4 and 1) the difference is 2 + 16 + 4 = 22, stored
      // as -22.
      std::int32_t difference = step >> 3;
      if (nibble & 4) difference += step;
      if (nibble & 2) difference += step >> 1;
      if (nibble & 1) difference += step >> 2;
      table[index * 16 + nibble] = (nibble & 8) ? -difference : difference;
    }
  }
  return table;
}

}  // namespace

std::int32_t AdpcmStep(int stepIndex) { return kSteps[std::clamp<int>(stepIndex, 0, container::kAdpcmMaxStepIndex)]; }

int AdpcmNextStepIndex(int stepIndex, int nibble) {
  return std::clamp(stepIndex + kIndexAdjust[nibble & 7], 0, static_cast<int>(container::kAdpcmMaxStepIndex));
}

std::shared_ptr<const AdpcmDifferenceTable> AcquireAdpcmDifferenceTable() {
  static platform::RankedMutex mutex(platform::LockRank::kEngineAdpcmTable);
  // Owns nothing: the table lives while some caller holds it, and it is rebuilt once all of them
  // have let go.
  static std::weak_ptr<const AdpcmDifferenceTable> shared;
  std::lock_guard lock(mutex);
  std::shared_ptr<const AdpcmDifferenceTable> table = shared.lock();
  if (!table) {
    table = std::make_shared<const AdpcmDifferenceTable>(BuildTable());
    shared = table;
  }
  return table;
}

void DecodeAdpcmChannel(const AdpcmDifferenceTable& table, AdpcmNibbles source, std::size_t count,
                        std::uint8_t* out, std::size_t outStride, container::AdpcmChannelState& state) {
  std::int32_t predictor = state.predictor;
  int index = std::clamp<int>(state.stepIndex, 0, container::kAdpcmMaxStepIndex);
  const std::uint8_t* byte = source.bytes;
  bool low = source.lowNibble;
  for (std::size_t i = 0; i < count; ++i) {
    const int nibble = low ? (*byte & 0x0F) : (*byte >> 4);
    // Interleaved sources use the same half of each successive byte; otherwise both halves are
    // used in turn, and the byte advances only after its low nibble.
    if (source.interleaved) {
      ++byte;
    } else {
      if (low) ++byte;
      low = !low;
    }
    predictor = std::clamp<std::int32_t>(predictor + table[index * 16 + nibble], -32768, 32767);
    const auto sample = static_cast<std::int16_t>(predictor);
    // memcpy allows an unaligned output, and outStride skips the other channels' samples.
    std::memcpy(out, &sample, sizeof sample);
    out += outStride;
    index = AdpcmNextStepIndex(index, nibble);
  }
  state.predictor = static_cast<std::int16_t>(predictor);
  state.stepIndex = static_cast<std::int16_t>(index);
}

}  // namespace vorlak::audio::decode
