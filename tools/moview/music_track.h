// The parts of a music ('musi') track: its event words, the note requests
// of its description's header that bind parts to General MIDI instruments,
// the description itself and samples of event words.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "byte_writer.h"

namespace moview::music {

// Durations are in the track's media time units.
std::uint32_t Rest(std::uint32_t duration);                 // up to 2^24 - 1
std::uint32_t Marker();
// pitch 32-95, velocity 0-127, duration up to 2047.
std::uint32_t Note(std::uint32_t part, std::uint32_t pitch, std::uint32_t velocity, std::uint32_t duration);
// value: 8.8 fixed point (integer part, then 1/256); controller 32 is a pitch bend in semitones.
std::uint32_t Controller(std::uint32_t part, std::uint32_t controller, std::int32_t value);
// Two words; pitch a MIDI note number, or 8.8 fixed point above 128.
std::vector<std::uint32_t> ExtendedNote(std::uint32_t part, std::uint32_t pitch, std::uint32_t velocity,
                                        std::uint32_t duration);
// A general event of subtype 1 binding part to a General MIDI number
// (1-128 melodic, 16385-16431 single drum sounds).
std::vector<std::uint32_t> NoteRequest(std::uint32_t part, std::uint32_t generalMidiNumber);

// The 'musi' description: flags 0, then a header holding the note requests.
Bytes MusicDescription(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& partInstruments);
// The words of one sample, big-endian.
Bytes MusicSample(const std::vector<std::uint32_t>& words);

}  // namespace moview::music
