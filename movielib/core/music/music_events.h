// The event words of a music track, as loaded (native order): rests, notes,
// controllers, markers, extended notes and controllers (two words) and
// general events (their length in words), and the binding of parts to
// General MIDI instruments that the note requests of the description's
// header make.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace cincore::music {

enum class EventKind : std::uint8_t {
  kRest,
  kNote,
  kController,
  kMarker,
  kExtendedNote,
  kExtendedController,
  kGeneral,
  kSkipped,  // another two-word event, or an extended one whose second word is not one
};

struct MusicEvent {
  EventKind kind = EventKind::kSkipped;
  std::uint32_t words = 1;     // how many words it takes (at least 1)
  std::uint32_t part = 0;
  std::uint32_t duration = 0;  // media time units
  std::uint32_t pitch = 0;     // a MIDI note number, or 8.8 fixed point above 128 (extended notes)
  std::uint32_t velocity = 0;
  std::uint32_t controller = 0;
  std::int32_t value = 0;      // 8.8: integer part and fraction (1/256)
  std::uint32_t subtype = 0;   // of a general event
};

// The event at `at`; its word count never reaches past the words given
// (an event cut short is skipped as the words that remain). A general event
// whose length is below 2 or that runs past the words, or whose last word
// lacks its mark, is kMarker: it ends the walk as a marker does.
MusicEvent DecodeEvent(std::span<const std::uint32_t> words, std::size_t at);

inline constexpr std::uint8_t kNoInstrument = 255;
inline constexpr std::size_t kPartCount = 4096;
// The instrument codes: 0-127 melodic programs, 128-174 single drum sounds
// (key = code - 93, keys 35-81).
inline constexpr std::uint8_t kFirstDrumCode = 128;

// The instrument code of a General MIDI number: 1-128 melodic, 16385-16431
// a drum sound, anything else none.
std::uint8_t InstrumentCode(std::uint32_t generalMidiNumber);

using PartTable = std::array<std::uint8_t, kPartCount>;

// The parts the header's note requests bind (general events of subtype 1,
// the instrument in their word 21); every other part kNoInstrument. The
// scan stops at a marker or at a general event that is not well formed.
void BindParts(std::span<const std::uint32_t> header, PartTable& parts);

}  // namespace cincore::music
