// The engine's output drivers for the mixer: a DirectSound driver where the
// DirectSound layer is available and makes a usable one for the device,
// else a waveOut driver.
#pragma once

#include "audio/mixer/output_driver.h"

namespace vorlak::audio::drivers {

class EngineOutputDrivers final : public mixer::OutputDriverLayer {
 public:
  MMRESULT Start() override;
  void Stop() override;
  // MMSYSERR_BADDEVICEID past the last wave device; MMSYSERR_NOTSUPPORTED
  // when the settings mark the device unsupported.
  MMRESULT MakeDriver(UINT deviceId, std::unique_ptr<mixer::OutputDriver>* driver) override;
};

// Gives the mixer the engine's drivers, unless another layer was chosen
// (tests choose their own).
void UseEngineOutputDrivers();

}  // namespace vorlak::audio::drivers
