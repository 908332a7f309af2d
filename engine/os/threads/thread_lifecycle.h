// Start and stop of the cooperative thread manager, for the OS manager.
#pragma once

#include "os/os_core.h"

// From osInit, on the main Windows thread: that thread and its stack become
// the main cooperative thread.
OsErr osInitThreads();
// From osTerm, on the main cooperative thread: destroys every thread, mutex
// and event still alive.
void osTermThreads();
// The OS manager's message hook calls it on every message the main thread
// retrieves: runs the deferred calls other Windows threads have posted.
void osPumpDeferredCalls();
// The running cooperative thread's idle-pass nesting count, or null before
// the manager starts.
int* osIdlePassDepthOfRunningThread();
