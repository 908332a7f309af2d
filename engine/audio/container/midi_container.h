// Reads a music resource (a MIDI container): the `MThd` header, the program
// and drum key maps and the tracks, all as views into the resource.
//
// `MThd` is the first chunk, at offset 12; the other chunks follow its
// payload, each padded to even length, and the list must end exactly at the
// container's end (rounded up to even).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "audio/container/sound_errors.h"

namespace vorlak::audio::container {

struct MidiMapEntry {
  std::uint16_t number = 0;       // program or drum key; only the low 7 bits count
  std::uint16_t channelMask = 0;  // bit n: MIDI channel n + 1 uses it
  bool operator==(const MidiMapEntry&) const = default;
};

struct MidiContainer {
  std::uint16_t format = 0;      // 0 or 1
  std::uint16_t trackCount = 0;  // as the header says, never 0
  std::uint16_t division = 0;    // ticks per quarter note
  bool hasProgramMap = false;
  bool hasKeyMap = false;
  std::vector<MidiMapEntry> programMap;  // `Prg#`
  std::vector<MidiMapEntry> keyMap;      // `Key#`
  // `MTrk` payloads in order. Their number is what the resource holds, which
  // may differ from trackCount: index tracks by this list's size.
  std::vector<std::span<const std::uint8_t>> tracks;
};

// 0; kSoundErrNotContainer for a resource that is not a MIDI container or
// whose chunks overrun it or do not end at its end, or with a second program
// or key map, or a map whose count does not fit its chunk;
// kSoundErrUnsupported when `MThd` is not first or is shorter than 6 bytes,
// the format is above 1, the division is SMPTE timing or there are no tracks.
AudioErr ReadMidiContainer(std::span<const std::uint8_t> resource, MidiContainer& out);

}  // namespace vorlak::audio::container
