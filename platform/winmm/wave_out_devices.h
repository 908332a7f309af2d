// Which output a wave device id plays on: every desktop device on the
// desktop's output, the null device (the last id) on the null output.
#pragma once

#include "audio/audio_output.h"
#include "win/winmm.h"

namespace platform::winmm {

// WAVE_MAPPER is device 0. MMSYSERR_BADDEVICEID past the last device;
// MMSYSERR_ALLOCATED when the desktop's output does not open.
MMRESULT OutputOfWaveDevice(UINT deviceId, audio::AudioOutput** output);

}  // namespace platform::winmm
