// The `ADPC` chunk of an IMA ADPCM sound: decoder states recorded at frame
// positions, so that decoding can start near any frame instead of at 0.
//
// Payload: u16 record count, u16 channels per record (1 or 2), then the
// records of 4 + 4 x channels bytes: u32 frame position, and per channel an
// i16 predictor (the last decoded sample) and an i16 step index.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/container/sound_errors.h"

namespace vorlak::audio::container {

struct AdpcmChannelState {
  std::int16_t predictor = 0;
  std::int16_t stepIndex = 0;  // 0..88 once read
  bool operator==(const AdpcmChannelState&) const = default;
};

struct AdpcmSeekRecord {
  std::uint32_t position = 0;
  std::array<AdpcmChannelState, 2> channels{};
};

inline constexpr std::int16_t kAdpcmMaxStepIndex = 88;

// 0, or kSoundErrNotContainer when the channels are not 1 or 2 or the count
// of records does not match the payload's length. Step indexes outside
// 0..88 are clamped into it: they index the step table.
AudioErr ParseAdpcmSeekTable(std::span<const std::uint8_t> payload, std::uint16_t& channels,
                             std::vector<AdpcmSeekRecord>& records);

}  // namespace vorlak::audio::container
