// A card's lists (PLST pictures, MLST movie slots, SLST sound sets, BLST
// hotspot switches, FLST water effects, ALST kept unused): a word count,
// then records that each begin with their 1-based index word. A record goes
// in before position index - 1 of its list (clamped), so records stored in
// index order land at index - 1, where commands naming entry n look.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "carddata/card_record.h"
#include "carddata/read_result.h"
#include "carddata/sound_set.h"

namespace game {

struct PictureEntry {
  std::int16_t index = 0;
  std::int16_t bitmapId = 0;
  Rect rect;  // source and destination alike
};

// What a movie slot is set up from: the ten words of an MLST record after
// its index, also the arguments of the movie set-up command. Times in
// 1/600 s; the rate is a whole number.
struct MovieSetup {
  std::int16_t movieId = 0;
  std::int16_t movieCode = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t rangeStart = 0;
  std::int16_t time = 0;
  std::int16_t rangeEnd = 0;  // -1 stands for 0
  std::int16_t loop = 0;
  std::int16_t volume = 0;
  std::int16_t rate = 0;

  static constexpr std::size_t kWords = 10;
  static MovieSetup FromWords(std::span<const std::int16_t, kWords> words);
  // The range end the slot is given: a stored -1 means 0.
  std::int16_t EffectiveRangeEnd() const { return rangeEnd == -1 ? 0 : rangeEnd; }
  bool operator==(const MovieSetup&) const = default;
};

struct MovieEntry {
  std::int16_t index = 0;
  MovieSetup setup;
};

struct SoundEntry {
  std::int16_t index = 0;
  SoundSet set;
  std::vector<std::int16_t> words;  // the record's words after its index, as stored
};

struct SwitchEntry {
  std::int16_t index = 0;
  std::int16_t enable = 0;  // non-zero enables
  std::uint16_t blstId = 0;
};

struct WaterEntry {
  std::int16_t index = 0;
  std::int16_t sfxeId = 0;
  std::int16_t reserved = 0;
};

struct AnimEntry {
  std::int16_t index = 0;
  std::array<std::int16_t, 5> words{};
};

struct CardLists {
  std::vector<PictureEntry> pictures;
  std::vector<MovieEntry> movies;
  std::vector<SoundEntry> sounds;
  std::vector<SwitchEntry> switches;
  std::vector<WaterEntry> waters;
  std::vector<AnimEntry> anims;
};

// Entry n of a list (position n - 1), null when that position is empty.
template <typename Entry>
const Entry* ListEntry(const std::vector<Entry>& list, std::int32_t n) {
  if (n < 1 || static_cast<std::size_t>(n) > list.size()) return nullptr;
  return &list[static_cast<std::size_t>(n) - 1];
}

ReadResult ReadPictureList(std::span<const std::uint8_t> bytes, std::vector<PictureEntry>* list);
ReadResult ReadMovieList(std::span<const std::uint8_t> bytes, std::vector<MovieEntry>* list);
ReadResult ReadSoundList(std::span<const std::uint8_t> bytes, std::vector<SoundEntry>* list);
ReadResult ReadSwitchList(std::span<const std::uint8_t> bytes, std::vector<SwitchEntry>* list);
ReadResult ReadWaterList(std::span<const std::uint8_t> bytes, std::vector<WaterEntry>* list);
ReadResult ReadAnimList(std::span<const std::uint8_t> bytes, std::vector<AnimEntry>* list);

}  // namespace game
