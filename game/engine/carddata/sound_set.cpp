/*
 * Converts a sound set between its word layout and SoundSet, each function the mirror of the
 * other. ReadSoundSet checks the count against the words before it indexes anything, so every
 * later read stays in range.
 */
#include "carddata/sound_set.h"

#include <string>

namespace game {

ReadResult ReadSoundSet(std::span<const std::int16_t> words, SoundSet* set) {
  if (words.empty()) return ReadResult::Fail("sound set without a count");
  const std::int16_t count = words[0];
  // For a count of 2 the set needs 4 * 2 + 6 = 14 words: 13 or fewer are refused, and words[0]
  // through words[13] are then all in range.
  if (count < 0 || SoundSetWords(static_cast<std::size_t>(count)) > words.size())
    return ReadResult::Fail("sound set of " + std::to_string(count) + " sounds larger than its words");
  const auto n = static_cast<std::size_t>(count);
  const auto take = [&](std::size_t at) {
    return std::vector<std::int16_t>(words.begin() + static_cast<std::ptrdiff_t>(at),
                                     words.begin() + static_cast<std::ptrdiff_t>(at + n));
  };
  // The set is built apart and moved in only at the end, so *set is never touched on failure.
  SoundSet read;
  read.soundIds = take(1);
  std::size_t at = 1 + n;
  read.fadeFlags = words[at++];
  read.loop = words[at++];
  read.volumeScale = words[at++];
  read.reserved = words[at++];
  read.hold = words[at++];
  read.volumes = take(at);
  read.balances = take(at + n);
  read.reservedPerSound = take(at + 2 * n);
  *set = std::move(read);
  return ReadResult::Ok();
}

std::vector<std::int16_t> SoundSetToWords(const SoundSet& set) {
  const std::size_t n = set.Count();
  std::vector<std::int16_t> words;
  words.reserve(SoundSetWords(n));
  words.push_back(static_cast<std::int16_t>(n));
  words.insert(words.end(), set.soundIds.begin(), set.soundIds.end());
  words.insert(words.end(), {set.fadeFlags, set.loop, set.volumeScale, set.reserved, set.hold});
  for (const auto* part : {&set.volumes, &set.balances, &set.reservedPerSound}) {
    // A column shorter than soundIds is padded with zeros and a longer one is cut, so the output
    // is always 4n + 6 words.
    std::vector<std::int16_t> column = *part;
    column.resize(n, 0);
    words.insert(words.end(), column.begin(), column.end());
  }
  return words;
}

}  // namespace game
