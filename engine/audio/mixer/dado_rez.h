// DadoRez, the engine's software mixer: the waveOut calls on WMIX handles,
// so that any number of sound streams play on one wave device at once.
// Every stream is a channel; every wave device in use is a mixer device
// that renders the sum of its channels into its output driver's ring.
//
// Results are waveOut codes (MMSYSERR_*, WAVERR_*). Every handle call
// checks the handle first (MMSYSERR_INVALHANDLE).
#pragma once

#include "audio/mixer/mixer_caps.h"
#include "audio/mixer/mixer_channel.h"
#include "audio/mixer/mixer_controls.h"
#include "audio/mixer/mixer_wave_calls.h"
#include "win/winmm.h"

using vorlak::audio::mixer::HWMIX;

// Reads section DadoRez of the settings: fEnable (1), fEnableDeviceMixing
// (0), fEnableRemix (1), fStereo (0), ulFrameRate (22050; else 11025 or
// 44100), uSampleSize (8 or 16; when absent, ulFrameSize). Any other rate
// or size fails with MMSYSERR_ERROR. Starts the output driver layer.
MMRESULT dadoRezInit();
// Deletes every channel and every mixer device; stops the driver layer.
void dadoRezTerm();

// The channel calls are in audio/mixer/mixer_wave_calls.h.
MMRESULT dadoRezBreakLoop(HWMIX channel);
// 16.16; not negative or zero.
MMRESULT dadoRezSetPlaybackRate(HWMIX channel, DWORD rate);

// Deletes the mixer devices no channel uses.
void dadoRezFreeIdleDevices();
