/*
 * Finds the mixer's devices by wave device id and makes new ones, each owning a driver from the
 * current output driver layer. A new device goes to the front of the mixer's list, so both lookups
 * return the newest match.
 */
#include "audio/mixer/mixer_devices.h"

#include "audio/mixer/mixer_state.h"
#include "audio/mixer/pcm_format.h"

namespace vorlak::audio::mixer {

MixerDevice* FindSharedDevice(UINT deviceId) {
  for (const auto& device : Mixer().devices)
    if (device->id() == deviceId && !device->perChannel()) return device.get();
  return nullptr;
}

MixerDevice* FindAnyDevice(UINT deviceId) {
  for (const auto& device : Mixer().devices)
    if (device->id() == deviceId) return device.get();
  return nullptr;
}

MMRESULT OpenMixerDevice(UINT deviceId, const PCMWAVEFORMAT* format, MixerDevice** device) {
  *device = nullptr;
  OutputDriverLayer* layer = CurrentOutputDriverLayer();
  if (layer == nullptr) return MMSYSERR_NODRIVER;
  std::unique_ptr<OutputDriver> driver;
  const MMRESULT made = layer->MakeDriver(deviceId, &driver);
  if (made != MMSYSERR_NOERROR) return made;
  // A layer that reports success yet yields no driver is treated as out of memory.
  if (driver == nullptr) return MMSYSERR_NOMEM;
  MixerState& mixer = Mixer();
  auto fresh = std::make_unique<MixerDevice>(deviceId, std::move(driver), mixer.settings.deviceMixing);
  bool started = false;
  // A caller's format reaches the driver only once it is one the mixer can
  // render: the ring and the calibration pass are sized from it.
  if (fresh->perChannel() && format != nullptr && PlayableFormat(*format)) {
    fresh->UseFormat(*format);
    // If starting in the caller's format fails, the device falls back to a format chosen from the
    // settings and stays unstarted.
    started = fresh->Start() == MMSYSERR_NOERROR;
  }
  if (!started) fresh->ChooseFormat(mixer.settings);
  *device = fresh.get();
  mixer.devices.push_front(std::move(fresh));
  return MMSYSERR_NOERROR;
}

}  // namespace vorlak::audio::mixer
