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

// ---- Multimedia timers ---------------------------------------------------
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

inline constexpr UINT TIME_ONESHOT = 0x0000;
inline constexpr UINT TIME_PERIODIC = 0x0001;
inline constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;

// Called on the layer's one timer thread; message, dw1 and dw2 are 0.
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

// Periods from 1 ms to 1,000,000 ms.
MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT capsSize);
// Only TIME_CALLBACK_FUNCTION callbacks. The delay (and period) must lie
// within the device's periods; the resolution is always 1 ms. Returns the
// new timer's id, or 0. Timers follow timeGetTime's clock, so under the
// manual test clock they fire as it is advanced.
UINT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// A one-shot timer's id stays valid until its callback has returned. Called
// from another thread while the timer's callback runs, waits until it has
// returned; called from inside the callback, returns at once.
MMRESULT timeKillEvent(UINT timerId);
