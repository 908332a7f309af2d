// The audio manager's error codes that the sound containers and decoders
// return. The manager reports them through its own last-error word.
#pragma once

#include <cstdint>

using AudioErr = std::uint16_t;

inline constexpr AudioErr kSoundErrNoMemory = 2;         // a decoder or registry node could not be made
inline constexpr AudioErr kSoundErrNotContainer = 10704; // not a sound container, or a damaged one
inline constexpr AudioErr kSoundErrUnsupported = 10705;  // rate, channels, bits, encoding or MIDI header refused
inline constexpr AudioErr kSoundErrBadHandle = 10751;    // not a registry node
