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
#include "win/winmm.h"

using vorlak::audio::mixer::HWMIX;

// Reads section DadoRez of the settings: fEnable (1), fEnableDeviceMixing
// (0), fEnableRemix (1), fStereo (0), ulFrameRate (22050; else 11025 or
// 44100), uSampleSize (8 or 16; when absent, ulFrameSize). Any other rate
// or size fails with MMSYSERR_ERROR. Starts the output driver layer.
MMRESULT dadoRezInit();
// Deletes every channel and every mixer device; stops the driver layer.
void dadoRezTerm();

// Open flags above the waveOut ones: vorlak::audio::mixer::kMixShortMessages,
// kMixNativeOrder, kMixSwapChannels. Only CALLBACK_NULL and
// CALLBACK_FUNCTION callbacks; the function is called as
// callback(channel, message, instance, param1, param2).
MMRESULT dadoRezOpen(HWMIX* channel, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued (the channel stays open).
MMRESULT dadoRezClose(HWMIX channel);
MMRESULT dadoRezPrepareHeader(HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezUnprepareHeader(HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezWrite(HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezPause(HWMIX channel);
MMRESULT dadoRezRestart(HWMIX channel);
MMRESULT dadoRezReset(HWMIX channel);
MMRESULT dadoRezBreakLoop(HWMIX channel);
MMRESULT dadoRezGetPosition(HWMIX channel, MMTIME* time, UINT size);
MMRESULT dadoRezGetVolume(HWMIX channel, DWORD* volume);
// 16.16; not negative or zero.
MMRESULT dadoRezSetPlaybackRate(HWMIX channel, DWORD rate);
// 16.16; not negative.
MMRESULT dadoRezSetGain(HWMIX channel, DWORD gain);

// Deletes the mixer devices no channel uses.
void dadoRezFreeIdleDevices();
