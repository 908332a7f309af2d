/*
 * Chooses the mixer's output driver for each device: a DirectSound driver when the DirectSound
 * layer has a current object and the driver reports itself usable, else a waveOut driver, which
 * must be usable too. Start and Stop only bring the DirectSound layer up and down.
 */
#include "audio/drivers/output_drivers.h"

#include <new>

#include "audio/drivers/direct_sound_driver.h"
#include "audio/drivers/direct_sound_layer.h"
#include "audio/drivers/wave_out_driver.h"

namespace vorlak::audio::drivers {

MMRESULT EngineOutputDrivers::Start() {
  StartDirectSoundLayer();
  return MMSYSERR_NOERROR;
}

void EngineOutputDrivers::Stop() { StopDirectSoundLayer(); }

MMRESULT EngineOutputDrivers::MakeDriver(UINT deviceId, std::unique_ptr<mixer::OutputDriver>* driver) {
  if (driver == nullptr) return MMSYSERR_INVALPARAM;
  // Cleared first, so every later failure leaves the caller holding no driver.
  driver->reset();
  if (deviceId >= waveOutGetNumDevs()) return MMSYSERR_BADDEVICEID;
  if (CurrentDirectSound() != nullptr) {
    std::unique_ptr<DirectSoundDriver> direct(new (std::nothrow) DirectSoundDriver(deviceId));
    if (direct == nullptr) return MMSYSERR_NOMEM;
    if (direct->usable()) {
      *driver = std::move(direct);
      return MMSYSERR_NOERROR;
    }
  }
  std::unique_ptr<WaveOutDriver> wave(new (std::nothrow) WaveOutDriver(deviceId));
  if (wave == nullptr) return MMSYSERR_NOMEM;
  if (!wave->usable()) return MMSYSERR_NOTSUPPORTED;
  *driver = std::move(wave);
  return MMSYSERR_NOERROR;
}

void UseEngineOutputDrivers() {
  static EngineOutputDrivers drivers;
  // One static layer, installed only when none is current, so a layer chosen earlier stays.
  if (mixer::CurrentOutputDriverLayer() == nullptr) mixer::UseOutputDriverLayer(&drivers);
}

}  // namespace vorlak::audio::drivers
