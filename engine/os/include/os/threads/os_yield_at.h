// Yielding at a time the caller has just read.
#pragma once

#include <cstdint>

// osYield with nowMs, a reading of osGetTime the caller has just taken, in
// place of its own (a run loop that has just found its queue empty).
void osYieldAt(std::uint32_t nowMs);
