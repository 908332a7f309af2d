/*
 * Supplies the built-in sound devices: an implementation of SoundDevices that forwards to the
 * mixer and the MIDI map. CurrentSoundDevices returns it unless UseSoundDevices has installed a
 * replacement.
 */
#include "audio/sound_devices.h"

#include "audio/drivers/output_drivers.h"
#include "audio/midi/midi_map.h"
#include "audio/mixer/dado_rez.h"

namespace vorlak::audio {
namespace {

// The mixer and the MIDI map.
class EngineSoundDevices final : public SoundDevices {
 public:
  std::uint16_t StartMixer() override {
    // The engine's output drivers are selected before the mixer starts.
    vorlak::audio::drivers::UseEngineOutputDrivers();
    return static_cast<std::uint16_t>(dadoRezInit());
  }
  void StopMixer() override { dadoRezTerm(); }
  void FreeIdleMixerDevices() override { dadoRezFreeIdleDevices(); }
  std::uint16_t StartMidiMap() override { return static_cast<std::uint16_t>(midiMapInit()); }
  void StopMidiMap() override { midiMapTerm(); }
  void* OpenCachedMidiMap(std::uint16_t device) override {
    MMAP map = nullptr;
    // Only a successful open returns the map; every other result returns null.
    return midiMapOpen(&map, device, 0, 0, vorlak::audio::midi::kMidiMapCacheOnly) == MMSYSERR_NOERROR ? map : nullptr;
  }
  void CloseMidiMap(void* map) override { midiMapClose(static_cast<MMAP>(map)); }
};

// Null selects the built-in devices.
SoundDevices* current = nullptr;

}  // namespace

SoundDevices& CurrentSoundDevices() {
  // Built on the first call and kept for the rest of the program.
  static EngineSoundDevices engine;
  return current != nullptr ? *current : engine;
}

void UseSoundDevices(SoundDevices* devices) { current = devices; }

}  // namespace vorlak::audio
