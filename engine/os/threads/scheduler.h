// Choosing the next cooperative thread and switching to it.
#pragma once

#include <cstdint>

#include "os/threads/thread_object.h"

namespace vorlak::threads {

struct Choice {
  ThreadRecord* thread;
  bool newSlice;      // the chosen thread starts a fresh slice
  std::uint32_t now;  // the time the choice was made at
};

// The scheduler's choice at `now`. With mustLeave (the running thread has
// ended) another thread is always chosen. While no thread can run, runs
// the deferred calls posted from other Windows threads and otherwise
// blocks until one is posted or the nearest wake time or deadline.
Choice ChooseNextThread(std::uint32_t now, bool mustLeave);
// The chosen thread's last run is now, its slice starts, its sleep ends.
void StartSlice(ThreadRecord& thread, std::uint32_t now);

enum class Departure {
  kReturning,  // the running thread will be resumed later
  kForGood,    // the running thread has ended and never runs again
};
// Saves the running thread, resumes `next`. Returns when the running thread
// is resumed.
void SwitchTo(ThreadRecord& next, Departure departure);

// Chooses and switches, unless the scheduler is already choosing.
void Reschedule(std::uint32_t now);

// The running thread has ended: choose another and never come back.
[[noreturn]] void LeaveEndedThread();

// Switches away until the running thread's wait ends; returns its result.
OsErr AwaitWaitResult(ThreadRecord& self, std::int32_t timeoutMs);

// The start routine of every thread that has its own stack.
[[noreturn]] void ThreadStart(void* thread);

}  // namespace vorlak::threads
