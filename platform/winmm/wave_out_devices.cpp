/*
 * Maps a wave device id to the output it plays on. WAVE_MAPPER becomes 0, the last id goes to the
 * null output when it is listed last, and any other valid id opens the active driver's output.
 */
#include "winmm/wave_out_devices.h"

#include "audio/audio_driver.h"

namespace platform::winmm {

MMRESULT OutputOfWaveDevice(UINT deviceId, audio::AudioOutput** output) {
  *output = nullptr;
  const WaveDeviceList devices = ListedWaveDevices();
  if (deviceId == WAVE_MAPPER) deviceId = 0;
  if (deviceId >= devices.count) return MMSYSERR_BADDEVICEID;
  if (devices.nullLast && deviceId == devices.count - 1) {
    *output = &audio::NullAudioOutput();
    return MMSYSERR_NOERROR;
  }
  *output = audio::ActiveAudioDriver().openOutput();
  return *output != nullptr ? MMSYSERR_NOERROR : MMSYSERR_ALLOCATED;
}

}  // namespace platform::winmm
