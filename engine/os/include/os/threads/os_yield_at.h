// Yielding at a time the caller has just read.
#pragma once

#include <cstdint>
#include <optional>

// osYield with nowMs, a reading of osGetTime the caller has just taken, in
// place of its own (a run loop that has just found its queue empty).
void osYieldAt(std::uint32_t nowMs);

// How long from nowMs until the main thread's yield would find work: a
// cooperative thread other than the main one that may run, or an idle task
// that is due. 0 when there is some now; none when nothing is scheduled (a
// thread waiting without a time limit runs again only when it is woken).
std::optional<std::uint32_t> osTimeToNextWork(std::uint32_t nowMs);
