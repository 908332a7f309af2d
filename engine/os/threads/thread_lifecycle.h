// Start and stop of the cooperative thread manager, for the OS manager.
#pragma once

#include "os/os_core.h"

// From osInit, on the main Windows thread: that thread and its stack become
// the main cooperative thread.
OsErr osInitThreads();
// From osTerm, on the main cooperative thread: destroys every thread, mutex
// and event still alive.
void osTermThreads();
// Ends every thread but the main one as osShutdownThreads does, then the
// process with the given code, on whichever cooperative thread asks: the
// switch to the main thread that a shutdown from another thread makes would
// never come back to the exit.
[[noreturn]] void osShutdownThreadsAndExit(UINT exitCode);
// The OS manager's message hook calls it on every message the main thread
// retrieves: runs the deferred calls other Windows threads have posted.
void osPumpDeferredCalls();
// The hook calls it when the main thread takes the wake-up message (WM_NULL
// without a window) that other Windows threads post: until then they post no
// other, so a program that runs their calls without pumping keeps one at most.
void osWakeMessageTaken();

// Where a cooperative thread's idle passes stand: their nesting and the task
// whose callback runs. Per thread, because a pass that runs the scheduler may
// be left mid-walk by a switch, and another thread's passes must still run.
struct IdlePassState {
  int depth = 0;
  IdleTask* runningTask = nullptr;
};
// The running cooperative thread's, or null before the manager starts.
IdlePassState* osIdlePassOfRunningThread();
// For a thread that ends while switched away inside a pass (it never returns
// to finish it): its task's call is over, and the task goes if it was removed
// meanwhile.
void osAbandonIdlePass(IdlePassState& pass);
