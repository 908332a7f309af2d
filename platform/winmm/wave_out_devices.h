// Which output a wave device id plays on: every desktop device on the
// desktop's output, the null device (the last id, where it is listed) on
// the null output.
#pragma once

#include "audio/audio_output.h"
#include "win/winmm.h"

namespace platform::winmm {

// The wave devices as listed now: how many, and whether the last of them
// is the null device.
struct WaveDeviceList {
  UINT count = 0;
  bool nullLast = false;
};
WaveDeviceList ListedWaveDevices();

// WAVE_MAPPER is device 0. MMSYSERR_BADDEVICEID past the last device (with
// no device listed, for every id); MMSYSERR_ALLOCATED when the desktop's
// output does not open.
MMRESULT OutputOfWaveDevice(UINT deviceId, audio::AudioOutput** output);

}  // namespace platform::winmm
