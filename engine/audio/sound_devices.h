// The sound devices under the audio manager: the wave mixer that every wave
// object plays through and the MIDI map that MIDI objects play through.
// The manager starts them with its first audioInit and stops them with the
// last audioTerm.
#pragma once

#include <cstdint>

namespace vorlak::audio {

class SoundDevices {
 public:
  virtual ~SoundDevices() = default;
  // 0, or the device layer's code: 4 when a device is in use.
  virtual std::uint16_t StartMixer() = 0;
  virtual void StopMixer() = 0;
  // Lets the mixer give back the wave devices no channel uses.
  virtual void FreeIdleMixerDevices() = 0;
  virtual std::uint16_t StartMidiMap() = 0;
  virtual void StopMidiMap() = 0;
  // A map held open on the device without playing, so that MIDI objects
  // open it quickly; null when it cannot be opened.
  virtual void* OpenCachedMidiMap(std::uint16_t device) = 0;
  virtual void CloseMidiMap(void* map) = 0;
};

SoundDevices& CurrentSoundDevices();
// For tests: null goes back to the built-in devices.
void UseSoundDevices(SoundDevices* devices);

}  // namespace vorlak::audio
