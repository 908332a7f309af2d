// An ambient sound set as SLST records and the background-sound command
// carry it, after the record's index (or the command's argument count):
//   n, tWAV ids[n], fade flags, loop, volume scale, reserved, hold,
//   volumes[n], balances[n], reserved[n]            (4n + 6 words)
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "carddata/read_result.h"

namespace game {

struct SoundSet {
  std::vector<std::int16_t> soundIds;
  std::int16_t fadeFlags = 0;
  std::int16_t loop = 0;
  std::int16_t volumeScale = 0;
  std::int16_t reserved = 0;
  std::int16_t hold = 0;
  std::vector<std::int16_t> volumes;
  std::vector<std::int16_t> balances;
  std::vector<std::int16_t> reservedPerSound;

  std::size_t Count() const { return soundIds.size(); }
  bool operator==(const SoundSet&) const = default;
};

// Words of a set of n sounds.
inline constexpr std::size_t SoundSetWords(std::size_t n) { return 4 * n + 6; }

// Reads a set from the start of the words; fails when n is negative or the
// words are fewer than the set needs. Words beyond the set are not looked at.
ReadResult ReadSoundSet(std::span<const std::int16_t> words, SoundSet* set);
// The words of a set, in the layout above.
std::vector<std::int16_t> SoundSetToWords(const SoundSet& set);

}  // namespace game
