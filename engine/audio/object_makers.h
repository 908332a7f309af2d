// How the audio manager makes the objects behind its creation calls. Each
// maker returns a new object, not yet listed, or null with the reason in
// *error, leaving nothing behind.
#pragma once

#include <cstdint>

#include "audio/audio.h"

namespace vorlak::audio {

// The wave object's makers (audio/wave).
AudioRecord* MakeWaveObject(MemHandle handle, AudioErr* error);
AudioRecord* MakeStreamedWaveObject(ResRef resource, std::uint32_t bufferMs, AudioErr* error);
// The MIDI object's maker (audio/midi).
AudioRecord* MakeMidiObject(MemHandle handle, AudioErr* error);

struct ObjectMakers {
  // The handle holds a whole WAVE or MIDI container.
  AudioRecord* (*wave)(MemHandle handle, AudioErr* error) = &MakeWaveObject;
  AudioRecord* (*midi)(MemHandle handle, AudioErr* error) = &MakeMidiObject;
  AudioRecord* (*streamedWave)(ResRef resource, std::uint32_t bufferMs, AudioErr* error) = &MakeStreamedWaveObject;
};

// Tests replace them; a missing maker refuses with kAudioErrUnsupported.
ObjectMakers& Makers();

}  // namespace vorlak::audio
