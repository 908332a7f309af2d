// State of the timer manager shared by its source files.
//
// One mutex guards every record and list. Callbacks run with it released;
// the record whose callback runs is on the running list, so that other
// threads can wait for it to return.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "common/live_set.h"
#include "common/tag.h"
#include "timer/mm_timer_device.h"
#include "timer/timer.h"

struct TimerRecord {
  std::uint32_t tag;
  vorlak::timer::MmTimerDevice device;
  TimerRecord* allNext;  // every record made
  TimerRecord* next;     // the active list, or the free list
  TimerRecord* previous;
  bool free;
  bool active;   // armed and on the active list
  bool stopped;  // stopped since its last start
  std::uint32_t dueMs;
  std::uint32_t periodMs;  // 0 = one-shot
  TimerProc callback;
  void* userData;
  // Raised by every start and stop: a queued expiry of an earlier one is stale.
  std::uint32_t generation;
  // Expiries of this record waiting for the timer lock to be left; a stopped
  // record goes on the free list only once the last of them is delivered.
  std::int32_t queuedExpiries;
};

namespace vorlak::timer {

inline constexpr std::uint32_t kTimerTag = MakeTag("TIME");

struct QueuedExpiry {
  TimerRecord* record;
  std::uint32_t generation;
};

struct RunningCallback {
  TimerRecord* record;
  std::thread::id thread;
};

struct TimerState {
  std::mutex mutex;
  std::condition_variable callbackReturned;

  bool initialised = false;
  bool driverRequested = false;  // the Timer setting; the engine driver never opens here
  TIMECAPS caps{};

  TimerRecord* activeHead = nullptr;
  TimerRecord* freeHead = nullptr;
  TimerRecord* allHead = nullptr;
  LiveSet live;

  // The timer lock.
  std::int32_t lockDepth = 0;
  std::deque<QueuedExpiry> queued;

  // Innermost last; all on one thread at a time.
  std::vector<RunningCallback> running;
};

TimerState& State();

// The calling thread's last error.
TimerErr SetError(TimerErr error);
TimerErr LastError();

// The record whose callback the calling thread runs, or null.
TimerRecord* CurrentTimer();

// Holds the state's mutex. Multimedia timers cancelled meanwhile are killed
// only after it is released: their callbacks wait for that mutex, and
// killing waits for a running callback.
class StateGuard {
 public:
  StateGuard() : lock_(State().mutex) {}
  ~StateGuard() { Unlock(); }
  StateGuard(const StateGuard&) = delete;
  StateGuard& operator=(const StateGuard&) = delete;

  void Lock() { lock_.lock(); }
  void Unlock();
  void KillAfterUnlock(UINT eventId) {
    if (eventId != 0) pendingKills_.push_back(eventId);
  }
  // Waits, with the mutex released meanwhile, until done() holds.
  template <typename Done>
  void WaitUntil(Done done) {
    while (!done()) {
      if (!pendingKills_.empty()) {
        Unlock();
        Lock();
        continue;
      }
      State().callbackReturned.wait(lock_);
    }
  }

 private:
  std::unique_lock<std::mutex> lock_;
  std::vector<UINT> pendingKills_;
};

// ---- With the guard held ------------------------------------------------
bool IsLiveTimer(const TimerRecord* record);
// True while a callback of record (of any record, for null) runs on another
// thread than the caller.
bool RunningElsewhere(const TimerRecord* record);

// Arms the device and puts the record at the head of the active list.
bool Arm(TimerRecord* record, std::uint32_t delayMs);
// Stops the device and takes the record off the active list.
void Disarm(TimerRecord* record, StateGuard& guard);
// Puts a stopped record on the free list, unless its callback runs or
// expiries of it are queued: the last of them puts it there.
void ReleaseWhenIdle(TimerRecord* record);
// now - due, 0 when not late.
std::uint32_t Lateness(const TimerRecord* record, std::uint32_t nowMs);

// The multimedia timer callback of every device step; user is the record.
void StepEnded(UINT eventId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

// Runs the expiries queued while the lock was held, in order.
void RunQueuedExpiries(StateGuard& guard);
// Makes every queued expiry stale and drops it.
void DropQueuedExpiries();

}  // namespace vorlak::timer
