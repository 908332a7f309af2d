// Waking the thread that shows the windows from a signal handler.
//
// A handler may only note what the signal asked for; the thread that takes
// the note may be asleep, waiting for input or its next timer, and would
// not see it until then, or it may be waiting for another program's
// answer. This call ends that sleep or wait, so the note is taken at once.
#pragma once

extern "C" {
#pragma GCC visibility push(default)
// Safe to call from a signal handler. Before the program has shown a window
// it ends the wait for another copy's answer (the program may be looking
// for a copy of itself already running), and nothing else.
void platformWakeForSignal();
#pragma GCC visibility pop
}
