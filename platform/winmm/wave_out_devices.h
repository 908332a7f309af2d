// Which output a wave device id plays on: every desktop device on the
// desktop's output, the null device (the last id) on the null output.
#pragma once

#include "backend/audio_output.h"
#include "win/winmm.h"

namespace platform::winmm {

// WAVE_MAPPER is device 0. MMSYSERR_BADDEVICEID past the last device;
// MMSYSERR_ALLOCATED when the desktop's output does not open.
MMRESULT OutputOfWaveDevice(UINT deviceId, backend::AudioOutput** output);

}  // namespace platform::winmm
