// Waking the thread that shows the windows from a signal handler.
//
// A handler may only note what the signal asked for; the thread that takes
// the note may be asleep, waiting for input or its next timer, and would
// not see it until then. This call ends that sleep, so the note is taken at
// once.
#pragma once

extern "C" {
#pragma GCC visibility push(default)
// Safe to call from a signal handler; does nothing before the program has
// shown a window.
void platformWakeForSignal();
#pragma GCC visibility pop
}
