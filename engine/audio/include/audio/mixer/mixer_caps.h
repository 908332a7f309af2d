// The mixer's description of a wave device, which the game reads to learn
// whether sound goes out through DirectSound.
#pragma once

#include "win/winmm.h"

// The mixer's description of the device. A size of 64 asks for three more
// DWORDs after the 52-byte caps: the driver's base rate, its format mask and
// its latency in ms; dwSupport then carries 0x80000000 (mixed) and, through
// DirectSound, 0x40000000.
MMRESULT dadoRezGetDevCaps(UINT deviceId, void* caps, UINT size);
inline constexpr DWORD kDadoRezCapsMixed = 0x80000000;
inline constexpr DWORD kDadoRezCapsDirectSound = 0x40000000;
