/*
 * Decodes the event word at a given index into a MusicEvent, keyed first by the top three bits
 * and, for words with bit 31 set, by the top nibble, and binds header parts to instrument codes.
 * BindParts walks a header word by word, using DecodeEvent's word count to step over multi-word
 * events, and records the instrument of each note request it meets.
 */
#include "music/music_events.h"

#include <algorithm>

namespace cincore::music {
namespace {

constexpr std::uint32_t kNoteRequest = 1;
constexpr std::size_t kInstrumentWord = 21;

// DecodeEvent requires this of the second word of an extended note or controller; otherwise the
// pair is skipped.
bool IsSecondWord(std::uint32_t word) { return (word & 0x80000000u) != 0 && (word & 0x20000000u) == 0; }

}  // namespace

MusicEvent DecodeEvent(std::span<const std::uint32_t> words, std::size_t at) {
  MusicEvent event;
  const std::uint32_t word = words[at];
  const std::size_t left = words.size() - at;
  switch (word >> 29) {
    case 0:
      event.kind = EventKind::kRest;
      event.duration = word & 0x00FFFFFF;
      return event;
    case 1:
      event.kind = EventKind::kNote;
      event.part = (word >> 24) & 0x1F;
      // Six bits plus 32, so plain notes span pitches 32 to 95.
      event.pitch = ((word >> 18) & 0x3F) + 32;
      event.velocity = (word >> 11) & 0x7F;
      event.duration = word & 0x7FF;
      return event;
    case 2:
      event.kind = EventKind::kController;
      event.part = (word >> 24) & 0x1F;
      event.controller = (word >> 16) & 0xFF;
      // Sign-extended from 16 bits: 0x6440 gives 25664, that is 100 * 256 + 64.
      event.value = static_cast<std::int32_t>(static_cast<std::int16_t>(word & 0xFFFF));
      return event;
    case 3:
      event.kind = EventKind::kMarker;
      return event;
    default:
      break;
  }
  const std::uint32_t top = word >> 28;
  if (top == 0xF) {
    const std::uint32_t length = word & 0xFFFF;
    event.part = (word >> 16) & 0xFFF;
    // The length counts the first word too, and the last word's top two bits must both be set.
    if (length < 2 || length > left || (words[at + length - 1] >> 30) != 3) {
      event.kind = EventKind::kMarker;  // not well formed: the walk ends here
      return event;
    }
    event.kind = EventKind::kGeneral;
    event.words = length;
    event.subtype = (words[at + length - 1] >> 16) & 0x3FFF;
    return event;
  }
  // Even a skipped event advances by two words, or by one when only one remains, so a walk never
  // steps past the end.
  event.words = static_cast<std::uint32_t>(std::min<std::size_t>(2, left));
  if (left < 2 || !IsSecondWord(words[at + 1]) || (top != 0x9 && top != 0xA)) return event;  // skipped
  const std::uint32_t second = words[at + 1];
  event.part = (word >> 16) & 0xFFF;
  if (top == 0x9) {
    event.kind = EventKind::kExtendedNote;
    event.pitch = word & 0x7FFF;
    event.velocity = (second >> 22) & 0x7F;
    event.duration = second & 0x3FFFFF;
  } else {
    event.kind = EventKind::kExtendedController;
    event.value = static_cast<std::int32_t>(static_cast<std::int16_t>(word & 0xFFFF));
    event.controller = second & 0xFF;
  }
  return event;
}

std::uint8_t InstrumentCode(std::uint32_t number) {
  if (number >= 1 && number <= 128) return static_cast<std::uint8_t>(number - 1);
  // Drum numbers: 16385 gives code 128 and 16431 gives code 174.
  if (number >= 16385 && number <= 16431) return static_cast<std::uint8_t>(number - 1 - 16256);
  return kNoInstrument;
}

void BindParts(std::span<const std::uint32_t> header, PartTable& parts) {
  parts.fill(kNoInstrument);
  std::size_t at = 0;
  while (at < header.size()) {
    const std::uint32_t word = header[at];
    // Words with bit 31 clear are single-word events, and apart from a marker they are passed over
    // one at a time.
    if ((word & 0x80000000u) == 0) {
      if ((word >> 29) == 3) return;  // a marker ends the header
      ++at;
      continue;
    }
    const MusicEvent event = DecodeEvent(header, at);
    if (event.kind == EventKind::kMarker) return;
    // A general event's part has 12 bits, so it always falls inside the 4096-entry table.
    if (event.kind == EventKind::kGeneral && event.subtype == kNoteRequest && event.words > kInstrumentWord) {
      parts[event.part] = InstrumentCode(header[at + kInstrumentWord]);
    }
    at += event.words;
  }
}

}  // namespace cincore::music
