#include "audio/sound_devices.h"

#include "audio/drivers/output_drivers.h"
#include "audio/mixer/dado_rez.h"

namespace vorlak::audio {
namespace {

// The mixer; the MIDI map is not part of the engine yet, so it starts
// without doing anything and holds no map.
class EngineSoundDevices final : public SoundDevices {
 public:
  std::uint16_t StartMixer() override {
    vorlak::audio::drivers::UseEngineOutputDrivers();
    return static_cast<std::uint16_t>(dadoRezInit());
  }
  void StopMixer() override { dadoRezTerm(); }
  void FreeIdleMixerDevices() override { dadoRezFreeIdleDevices(); }
  std::uint16_t StartMidiMap() override { return 0; }
  void StopMidiMap() override {}
  void* OpenCachedMidiMap(std::uint16_t) override { return nullptr; }
  void CloseMidiMap(void*) override {}
};

SoundDevices* current = nullptr;

}  // namespace

SoundDevices& CurrentSoundDevices() {
  static EngineSoundDevices engine;
  return current != nullptr ? *current : engine;
}

void UseSoundDevices(SoundDevices* devices) { current = devices; }

}  // namespace vorlak::audio
