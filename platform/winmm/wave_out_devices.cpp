#include "winmm/wave_out_devices.h"

namespace platform::winmm {

MMRESULT OutputOfWaveDevice(UINT deviceId, backend::AudioOutput** output) {
  *output = nullptr;
  const UINT count = waveOutGetNumDevs();
  if (deviceId == WAVE_MAPPER) deviceId = 0;
  if (deviceId >= count) return MMSYSERR_BADDEVICEID;
  if (deviceId == count - 1) {
    *output = &backend::NullAudioOutput();
    return MMSYSERR_NOERROR;
  }
  *output = backend::DesktopAudioOutput();
  return *output != nullptr ? MMSYSERR_NOERROR : MMSYSERR_ALLOCATED;
}

}  // namespace platform::winmm
