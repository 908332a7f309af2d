/*
 * Decodes CARD and HSPT records from 16-bit words. Both readers share ReadScriptCount, which
 * refuses counts too large for the words left. They also share ReadScript, which reads an event
 * word, lets ReadEncodedList walk one command list, and returns the exact bytes that list took up.
 * Scripts are kept as encoded bytes, slotted by event. Both readers build into a local value and
 * assign it to the output only at the end, so a failure leaves the output as it was.
 */
#include "carddata/card_record.h"

#include <string>

#include "carddata/command_encoding.h"
#include "words/word_reader.h"

namespace game {
namespace {

// A script is an event word and a list: at least two words.
constexpr std::size_t kMinScriptWords = 2;
// The fixed part of a hotspot record, before its script count.
constexpr std::size_t kHotspotFixedWords = 11;

// A count of 30000 scripts needs at least 60000 words, so it is refused before any script is read.
ReadResult ReadScriptCount(WordReader& reader, std::int16_t* count) {
  if (!reader.Read(count)) return ReadResult::Fail("script count cut short");
  if (*count < 0 || static_cast<std::size_t>(*count) * kMinScriptWords > reader.Left())
    return ReadResult::Fail("script count " + std::to_string(*count) + " larger than the record");
  return ReadResult::Ok();
}

// Reads one script's event and list; the list's bytes come back checked.
ReadResult ReadScript(WordReader& reader, std::int16_t* event, std::span<const std::uint8_t>* list) {
  if (!reader.Read(event)) return ReadResult::Fail("script cut short");
  // The position is taken before the list so that Since(start) covers exactly the list's bytes,
  // from its first word to its last.
  const std::size_t start = reader.Used();
  // Walking the list moves the reader past it and checks it; a malformed list fails the whole
  // record.
  if (ReadResult read = ReadEncodedList(reader, 0, nullptr); !read) return read;
  *list = reader.Since(start);
  return ReadResult::Ok();
}

}  // namespace

ReadResult ReadCardRecord(std::span<const std::uint8_t> bytes, CardRecord* card) {
  WordReader reader(bytes);
  CardRecord read;
  std::int16_t count = 0;
  // The record begins with the name index and the zip flag, before the script count.
  if (!reader.Read(&read.nameIndex) || !reader.Read(&read.zipFlag)) return ReadResult::Fail("card record cut short");
  if (ReadResult scripts = ReadScriptCount(reader, &count); !scripts) return scripts;
  for (std::int16_t i = 0; i < count; ++i) {
    std::int16_t event = 0;
    std::span<const std::uint8_t> list;
    if (ReadResult script = ReadScript(reader, &event, &list); !script)
      return script.Within("script " + std::to_string(i));
    // Only events 6 to 10 are stored; others, such as 11, have still been read over, so the
    // following script stays aligned. A second script of the same event overwrites the first
    // through assign.
    if (event >= kFirstCardEvent && event < kFirstCardEvent + static_cast<std::int16_t>(kCardEventCount))
      read.scripts[event - kFirstCardEvent].assign(list.begin(), list.end());
  }
  *card = std::move(read);
  return ReadResult::Ok();
}

ReadResult ReadHotspotRecords(std::span<const std::uint8_t> bytes, std::vector<HotspotRecord>* hotspots) {
  WordReader reader(bytes);
  std::int16_t count = 0;
  if (!reader.Read(&count)) return ReadResult::Fail("hotspot count cut short");
  // Each hotspot needs at least its 11 fixed words plus a script count word, so 0x7FFF hotspots
  // with two words left are refused.
  if (count < 0 || static_cast<std::size_t>(count) * (kHotspotFixedWords + 1) > reader.Left())
    return ReadResult::Fail("hotspot count " + std::to_string(count) + " larger than the record");
  // All hotspots are default-built up front, after the size check has bounded the count.
  std::vector<HotspotRecord> read(static_cast<std::size_t>(count));
  for (std::int16_t h = 0; h < count; ++h) {
    HotspotRecord& hotspot = read[static_cast<std::size_t>(h)];
    std::uint16_t flags = 0;
    std::int16_t scriptCount = 0;
    // Fields are read in stored order and the chain stops at the first short read. blstId and
    // flags are read unsigned so that their high bit keeps its value.
    const bool fixedPart = reader.ReadUnsigned(&hotspot.blstId) && reader.Read(&hotspot.nameIndex) &&
                           reader.Read(&hotspot.rect.left) && reader.Read(&hotspot.rect.top) &&
                           reader.Read(&hotspot.rect.right) && reader.Read(&hotspot.rect.bottom) &&
                           reader.Read(&hotspot.reserved) && reader.Read(&hotspot.cursorId) &&
                           reader.Read(&hotspot.hotspotIndex) && reader.Read(&hotspot.transitionOffset) &&
                           reader.ReadUnsigned(&flags);
    // This label prefixes every error for this hotspot, and the script index is added to it below.
    const std::string where = "hotspot " + std::to_string(h);
    if (!fixedPart) return ReadResult::Fail(where + " cut short");
    // Every hotspot starts enabled; the stored flags can only add to that.
    hotspot.flags = static_cast<std::uint16_t>(flags | kHotspotEnabled);
    if (ReadResult scripts = ReadScriptCount(reader, &scriptCount); !scripts) return scripts.Within(where);
    // Tracks the events already filled for this hotspot, so a later script of the same event is
    // skipped.
    std::array<bool, kHotspotEventCount> seen{};
    for (std::int16_t i = 0; i < scriptCount; ++i) {
      std::int16_t event = 0;
      std::span<const std::uint8_t> list;
      if (ReadResult script = ReadScript(reader, &event, &list); !script)
        return script.Within(where + " script " + std::to_string(i));
      // Out-of-range events, such as 9, are dropped only after their list has been read, so the
      // reader stays aligned.
      if (event < 0 || event >= static_cast<std::int16_t>(kHotspotEventCount) || seen[event]) continue;
      seen[event] = true;
      hotspot.scripts[event].assign(list.begin(), list.end());
    }
  }
  *hotspots = std::move(read);
  return ReadResult::Ok();
}

}  // namespace game
