// The mixer's handle of a channel and the calls the game makes on the
// channel of an open wave object (audioGetChannel) and the movie layer on a
// movie's: its left and right volumes, its gain and routes, and holding
// remixing off while a whole set of sounds changes.
#pragma once

#include "win/winmm.h"

namespace vorlak::audio::mixer {

// A channel's handle, as the calls and callbacks see it: its key in the
// mixer's generation-checked table ("WM"), never its address.
struct WMIX__;
using HWMIX = WMIX__*;

// Open flags of the mixer, above the waveOut ones.
inline constexpr DWORD kMixShortMessages = 0x80000000;  // no loop-pass message; messages cut to 16 bits
inline constexpr DWORD kMixNativeOrder = 0x40000000;    // 16-bit samples are little-endian, else big-endian
inline constexpr DWORD kMixSwapChannels = 0x20000000;   // exchange the two channels of a stereo source
inline constexpr DWORD kMixOwnFlags = kMixShortMessages | kMixNativeOrder | kMixSwapChannels;

}  // namespace vorlak::audio::mixer

// Left in the low word, right in the high word, 0xFFFF full. They share out
// the channel's gain over its two routes; a mono source on a mono output
// has one route, which the gain alone scales.
MMRESULT dadoRezSetVolume(vorlak::audio::mixer::HWMIX channel, DWORD volume);
// 16.16; not negative.
MMRESULT dadoRezSetGain(vorlak::audio::mixer::HWMIX channel, DWORD gain);
// 1 or 2; MMSYSERR_NOTSUPPORTED for a channel that goes straight to the
// wave device.
MMRESULT dadoRezGetRouteCount(vorlak::audio::mixer::HWMIX channel, UINT* routes);
// Off while several sounds are started, so that on again they all start at
// the same sample. Returns the previous setting.
BOOL dadoRezEnableRemix(BOOL enable);
