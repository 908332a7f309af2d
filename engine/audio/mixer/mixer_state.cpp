/*
 * Keeps one mixer state for the whole process and deletes devices from it by address.
 */
#include "audio/mixer/mixer_state.h"

namespace vorlak::audio::mixer {

MixerState& Mixer() {
  static MixerState state;
  return state;
}

void DeleteMixerDevice(MixerDevice* device) {
  // Erasing the owning pointer destroys the device; an address not in the list changes nothing.
  Mixer().devices.remove_if([device](const std::unique_ptr<MixerDevice>& each) { return each.get() == device; });
}

}  // namespace vorlak::audio::mixer
