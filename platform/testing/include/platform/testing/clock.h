// Test interface: the layer's clock and the multimedia timers that run on it.
//
// Every header under platform/testing/ belongs to the layer's test
// interface: hooks that tests (and headless runs) use to replace the clock,
// script the desktop, inject failures and read what the layer recorded. Only
// test targets have these headers on their include path; the product never
// calls them. The layer's shared object exports them beside the Windows
// calls, and nothing else of its inside.
#pragma once

#include <cstdint>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// Replaces timeGetTime's clock with one that only moves when told to.
// Starting it near 2^32 tests wrap-around.
void UseManualClock(std::uint32_t startMs);
void AdvanceClock(std::uint32_t ms);
void SetClock(std::uint32_t nowMs);
// Back to the monotonic clock (continuing from the manual clock's value).
void UseRealClock();
bool IsManualClock();

// Returns once every multimedia timer due at the clock's current time has
// fired and no timer callback is running. With the manual clock this makes
// AdvanceClock followed by WaitForDueTimers deterministic. Never call it from
// a timer callback.
void WaitForDueTimers();

#pragma GCC visibility pop
}  // namespace platform::test_hooks
