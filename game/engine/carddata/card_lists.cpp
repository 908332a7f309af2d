/*
 * Parses the card lists through one shared template, ReadCardList. It reads the count word and
 * refuses any count whose smallest records could not fit in what is left. For each record it reads
 * the index word and hands the reader to a per-kind lambda that reads the rest. Each record is
 * then inserted at its clamped index - 1. The caller's vector is replaced only after every record
 * has been read, so a failure leaves it untouched. Sound records vary in length, so their lambda
 * checks their size again.
 */
#include "carddata/card_lists.h"

#include <algorithm>
#include <string>

#include "words/word_reader.h"

namespace game {
namespace {

// Fills the array front to back and stops at the first failed read, returning false; elements read
// before the failure keep their values.
template <std::size_t N>
bool ReadWords(WordReader& reader, std::array<std::int16_t, N>* words) {
  for (std::int16_t& word : *words)
    if (!reader.Read(&word)) return false;
  return true;
}

// Reads the count and the records; readOne reads one record after its
// index word. minWords is the smallest record, index included.
template <typename Entry, typename ReadOne>
ReadResult ReadCardList(std::span<const std::uint8_t> bytes, std::size_t minWords, std::vector<Entry>* list,
                        ReadOne readOne) {
  WordReader reader(bytes);
  std::int16_t count = 0;
  if (!reader.Read(&count)) return ReadResult::Fail("list count cut short");
  // The count is refused before any allocation when even minimal records could not fit: 400
  // pictures at 6 words each cannot follow a count that leaves 3 words. The product cannot
  // overflow, since count is at most 32767.
  if (count < 0 || static_cast<std::size_t>(count) * minWords > reader.Left())
    return ReadResult::Fail("list count " + std::to_string(count) + " larger than the record");
  std::vector<Entry> read;
  // Safe to reserve only after the size check above, so a damaged count cannot request a huge
  // buffer.
  read.reserve(static_cast<std::size_t>(count));
  for (std::int16_t i = 0; i < count; ++i) {
    Entry entry;
    if (!reader.Read(&entry.index)) return ReadResult::Fail("list record " + std::to_string(i) + " cut short");
    // A failed body read is passed up with the record number added, so the message names which
    // record broke.
    if (ReadResult one = readOne(reader, &entry); !one) return one.Within("list record " + std::to_string(i));
    // Index 3 then index 1 go in as clamp(2, 0, 0) = 0, giving [3], then clamp(0, 0, 1) = 0,
    // giving [1, 3]. Indexes below 1 clamp to the front, and a repeated index goes before the
    // earlier record.
    const auto position = std::clamp<std::ptrdiff_t>(entry.index - 1, 0, static_cast<std::ptrdiff_t>(read.size()));
    read.insert(read.begin() + position, std::move(entry));
  }
  *list = std::move(read);
  return ReadResult::Ok();
}

// Shared failure for a record body that ends early; ReadCardList adds the record number through
// Within.
ReadResult CutShort() { return ReadResult::Fail("cut short"); }

}  // namespace

// Copies the ten words into the fields in their declared order, word 0 to movieId through word 9
// to rate.
MovieSetup MovieSetup::FromWords(std::span<const std::int16_t, kWords> w) {
  return MovieSetup{w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
}

ReadResult ReadPictureList(std::span<const std::uint8_t> bytes, std::vector<PictureEntry>* list) {
  // Six words is the index, the bitmap id and the four rectangle words.
  return ReadCardList(bytes, 6, list, [](WordReader& reader, PictureEntry* entry) {
    const bool ok = reader.Read(&entry->bitmapId) && reader.Read(&entry->rect.left) && reader.Read(&entry->rect.top) &&
                    reader.Read(&entry->rect.right) && reader.Read(&entry->rect.bottom);
    return ok ? ReadResult::Ok() : CutShort();
  });
}

ReadResult ReadMovieList(std::span<const std::uint8_t> bytes, std::vector<MovieEntry>* list) {
  // The smallest movie record is its index plus the ten set-up words.
  return ReadCardList(bytes, 1 + MovieSetup::kWords, list, [](WordReader& reader, MovieEntry* entry) {
    std::array<std::int16_t, MovieSetup::kWords> words{};
    if (!ReadWords(reader, &words)) return CutShort();
    entry->setup = MovieSetup::FromWords(words);
    return ReadResult::Ok();
  });
}

ReadResult ReadSoundList(std::span<const std::uint8_t> bytes, std::vector<SoundEntry>* list) {
  // The smallest sound record is its index plus a set with zero sounds.
  return ReadCardList(bytes, 1 + SoundSetWords(0), list, [](WordReader& reader, SoundEntry* entry) {
    std::int16_t count = 0;
    if (!reader.Read(&count)) return CutShort();
    // The sound count word has already been read, so it is subtracted from the set's size before
    // comparing with what is left.
    if (count < 0 || SoundSetWords(static_cast<std::size_t>(count)) - 1 > reader.Left())
      return ReadResult::Fail("sound set of " + std::to_string(count) + " sounds larger than the record");
    // The kept words start with the count, so they hold the whole set as stored, ready for
    // ReadSoundSet.
    entry->words.assign(1, count);
    // These reads need no check because the size test above already proved that the words are
    // present.
    for (std::size_t i = 1; i < SoundSetWords(static_cast<std::size_t>(count)); ++i) {
      std::int16_t word = 0;
      reader.Read(&word);
      entry->words.push_back(word);
    }
    // ReadSoundSet decodes the set from the stored words, and its failure reaches the caller with
    // the record number attached.
    return ReadSoundSet(entry->words, &entry->set);
  });
}

ReadResult ReadSwitchList(std::span<const std::uint8_t> bytes, std::vector<SwitchEntry>* list) {
  return ReadCardList(bytes, 3, list, [](WordReader& reader, SwitchEntry* entry) {
    // blstId is read unsigned so that stored values above 0x7FFF, such as 0x8001, keep their
    // value.
    return reader.Read(&entry->enable) && reader.ReadUnsigned(&entry->blstId) ? ReadResult::Ok() : CutShort();
  });
}

ReadResult ReadWaterList(std::span<const std::uint8_t> bytes, std::vector<WaterEntry>* list) {
  return ReadCardList(bytes, 3, list, [](WordReader& reader, WaterEntry* entry) {
    // Three words is the index, sfxeId and reserved.
    return reader.Read(&entry->sfxeId) && reader.Read(&entry->reserved) ? ReadResult::Ok() : CutShort();
  });
}

ReadResult ReadAnimList(std::span<const std::uint8_t> bytes, std::vector<AnimEntry>* list) {
  return ReadCardList(bytes, 6, list, [](WordReader& reader, AnimEntry* entry) {
    // The five words after the index are kept as stored, without interpretation.
    return ReadWords(reader, &entry->words) ? ReadResult::Ok() : CutShort();
  });
}

}  // namespace game
