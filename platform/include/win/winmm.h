// WINMM: the multimedia clock.
#pragma once

#include "win/types.h"

using MMRESULT = UINT;
inline constexpr MMRESULT TIMERR_NOERROR = 0;
inline constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds from one monotonic clock shared by the whole layer; tests can
// replace it (platform/testing.h). Wraps round at 2^32 as on the original.
DWORD timeGetTime();
// Linux: the clock is always precise to 1 ms; these only count calls.
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
