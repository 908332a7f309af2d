// The audio manager's error codes that the sound containers and decoders
// return, under the names the sound readers use. The manager reports them
// through its own last-error word.
#pragma once

#include "audio/audio.h"

inline constexpr AudioErr kSoundErrNoMemory = kAudioErrNoMemory;         // a decoder or registry node could not be made
inline constexpr AudioErr kSoundErrNotContainer = kAudioErrNotSound;     // not a sound container, or a damaged one
inline constexpr AudioErr kSoundErrUnsupported = kAudioErrUnsupported;   // rate, channels, bits, encoding or MIDI header refused
inline constexpr AudioErr kSoundErrBadHandle = kAudioErrBadObject;       // not a registry node
