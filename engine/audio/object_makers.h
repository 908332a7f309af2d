// How the audio manager makes the objects behind its creation calls. Each
// maker returns a new object, not yet listed, or null with the reason in
// *error, leaving nothing behind.
#pragma once

#include <cstdint>

#include "audio/audio.h"

namespace vorlak::audio {

// The wave object's makers (audio/wave).
AudioObject* MakeWaveObject(MemHandle handle, AudioErr* error);
AudioObject* MakeStreamedWaveObject(ResRef resource, std::uint32_t bufferMs, AudioErr* error);

struct ObjectMakers {
  // The handle holds a whole WAVE or MIDI container.
  AudioObject* (*wave)(MemHandle handle, AudioErr* error) = &MakeWaveObject;
  AudioObject* (*midi)(MemHandle handle, AudioErr* error) = nullptr;
  AudioObject* (*streamedWave)(ResRef resource, std::uint32_t bufferMs, AudioErr* error) = &MakeStreamedWaveObject;
};

// Tests replace them; a missing maker refuses with kAudioErrUnsupported.
ObjectMakers& Makers();

}  // namespace vorlak::audio
