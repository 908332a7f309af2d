// The timer manager: one-shot and periodic timers with millisecond
// resolution whose callbacks run close to their due time, independent of the
// message loop.
//
// Callbacks run on the multimedia timer thread, one at a time. While a
// thread holds the timer lock (timerLock), expiries wait in order and run on
// that thread when it leaves the lock. A callback may re-arm its own timer
// with timerStart and stop it with timerStop; it must not stop other timers.
//
// Calls return a 16-bit error code (0 = success) and keep it as the calling
// thread's last error (timerGetError).
#pragma once

#include <cstdint>

using TimerErr = std::uint16_t;

inline constexpr TimerErr kTimerErrDevice = 10200;     // the timer device could not be armed
inline constexpr TimerErr kTimerErrBadTimer = 10251;   // not a timer, or a stop from another timer's callback
inline constexpr TimerErr kTimerErrOldDriver = 10252;  // the engine driver is too old for its timer service

struct TimerRecord;  // opaque; every call checks the handle first
using TimerProc = void (*)(TimerRecord* timer, void* userData);

// Started after the configuration manager. Returns 0.
TimerErr timerInit();
// Stops every timer and frees every record; no callback runs afterwards.
void timerTerm();

// Calls callback(timer, userData) after delayMs and then, when periodMs is
// not 0, every periodMs; a periodic timer that fires late comes back sooner
// by its lateness, at least 1 ms later. Called inside a timer's callback, it
// re-arms that timer (its delay shortened by the lateness) and returns it.
// A one-shot timer's handle is no longer valid once its callback returned.
// Null on failure (the memory manager's code, or kTimerErrDevice).
TimerRecord* timerStart(std::uint32_t delayMs, std::uint32_t periodMs, TimerProc callback, void* userData);
// Called from another thread while the timer's callback runs, waits until
// the callback has returned.
TimerErr timerStop(TimerRecord* timer);

// Holds callbacks back: expiries wait until the matching timerUnlock of the
// outermost lock, which runs them in order. Waits for a callback running on
// another thread to return. Nests.
void timerLock();
void timerUnlock();

TimerErr timerGetError();
