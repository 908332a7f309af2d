// The mixer's waveOut calls on WMIX handles: what a sound stream opened
// through the mixer is driven with (the wave audio objects, and the movie
// layer's proxy of the movie library's wave output). Results are waveOut
// codes; every handle call checks the handle first (MMSYSERR_INVALHANDLE).
#pragma once

#include "audio/mixer/mixer_controls.h"
#include "win/winmm.h"

// Open flags above the waveOut ones: vorlak::audio::mixer::kMixShortMessages,
// kMixNativeOrder, kMixSwapChannels. Only CALLBACK_NULL and
// CALLBACK_FUNCTION callbacks; the function is called as
// callback(channel, message, instance, param1, param2).
MMRESULT dadoRezOpen(vorlak::audio::mixer::HWMIX* channel, UINT deviceId, const WAVEFORMATEX* format,
                     DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued (the channel stays open).
MMRESULT dadoRezClose(vorlak::audio::mixer::HWMIX channel);
MMRESULT dadoRezPrepareHeader(vorlak::audio::mixer::HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezUnprepareHeader(vorlak::audio::mixer::HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezWrite(vorlak::audio::mixer::HWMIX channel, WAVEHDR* header, UINT size);
MMRESULT dadoRezPause(vorlak::audio::mixer::HWMIX channel);
MMRESULT dadoRezRestart(vorlak::audio::mixer::HWMIX channel);
MMRESULT dadoRezReset(vorlak::audio::mixer::HWMIX channel);
MMRESULT dadoRezGetPosition(vorlak::audio::mixer::HWMIX channel, MMTIME* time, UINT size);
MMRESULT dadoRezGetVolume(vorlak::audio::mixer::HWMIX channel, DWORD* volume);
