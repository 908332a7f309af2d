// Finding and making the mixer devices of the mixer state.
#pragma once

#include "audio/mixer/mixer_device.h"

namespace vorlak::audio::mixer {

// The shared (not per-channel) device for the id, or null.
MixerDevice* FindSharedDevice(UINT deviceId);
// Any device for the id, or null.
MixerDevice* FindAnyDevice(UINT deviceId);
// Makes a device with a driver for the id and puts it first in the list.
// With a format and a driver that serves one channel per device (and
// device mixing on), the device plays in that format when it can start in
// it; otherwise the output format is chosen from what the driver offers.
// The driver layer's code on failure (MMSYSERR_NOTSUPPORTED: refused).
MMRESULT OpenMixerDevice(UINT deviceId, const PCMWAVEFORMAT* format, MixerDevice** device);

}  // namespace vorlak::audio::mixer
