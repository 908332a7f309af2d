// One MIDI track (the payload of an `MTrk` chunk) from a small text form,
// one event a line, each starting with its delta time in ticks:
//   <delta> on <channel 1-16> <key> <velocity>
//   <delta> off <channel> <key> [<velocity>]
//   <delta> program <channel> <program 0-127>
//   <delta> control <channel> <controller> <value>
//   <delta> bend <channel> <value 0-16383>
//   <delta> tempo <microseconds per quarter note>
//   <delta> marker <text to the end of the line>
//   <delta> cue <text to the end of the line>
//   <delta> sysex <hexadecimal bytes, the leading F0 and the closing F7 included>
//   <delta> raw <hexadecimal bytes, written as they stand>
//   <delta> end
// Blank lines and lines starting with ';' are skipped. Numbers are decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sndw {

// The track's bytes, or nothing with the line and reason in *error.
std::optional<std::vector<std::uint8_t>> MidiTrackFromText(const std::string& text, std::string* error);

}  // namespace sndw
