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

#include "common/handle_registry.h"
#include "platform/lock_order.h"
#include "timer/mm_timer_device.h"
#include "timer/timer.h"

struct TimerSlot;

namespace vorlak::timer {
// A timer's handle is its key here ("TM"), never its slot's address: a slot
// is reused for later timers, each under a handle of its own.
using TimerRegistry = HandleRegistry<TimerRecord, TimerSlot, 0x544D>;
}  // namespace vorlak::timer

struct TimerSlot {
  vorlak::timer::MmTimerDevice device;
  TimerSlot* allNext;  // every record made
  TimerSlot* next;     // the active list, or the free list
  TimerSlot* previous;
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
  // Registered from when a timer is started in the slot until the slot is
  // free again.
  vorlak::timer::TimerRegistry::Registration registration;
  TimerRecord* Handle() const { return registration.handle(); }
};

namespace vorlak::timer {

struct QueuedExpiry {
  TimerSlot* record;
  std::uint32_t generation;
};

struct RunningCallback {
  TimerSlot* record;
  std::thread::id thread;
};

struct TimerState {
  TimerRegistry timers;  // before the slots, which leave it when destroyed
  platform::RankedMutex mutex{platform::LockRank::kEngineTimers};
  platform::ConditionVariable callbackReturned;

  bool initialised = false;
  bool driverRequested = false;  // the Timer setting; the engine driver never opens here
  TIMECAPS caps{};

  TimerSlot* activeHead = nullptr;
  TimerSlot* freeHead = nullptr;
  TimerSlot* allHead = nullptr;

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
TimerSlot* CurrentTimer();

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
  std::unique_lock<platform::RankedMutex> lock_;
  std::vector<UINT> pendingKills_;
};

// ---- With the guard held ------------------------------------------------
// The slot of a running or stopping timer's handle, or null.
TimerSlot* FindTimer(const TimerRecord* handle);
// True while a callback of record (of any record, for null) runs on another
// thread than the caller.
bool RunningElsewhere(const TimerSlot* record);

// Arms the device and puts the record at the head of the active list.
bool Arm(TimerSlot* record, std::uint32_t delayMs);
// Stops the device and takes the record off the active list.
void Disarm(TimerSlot* record, StateGuard& guard);
// Puts a stopped record on the free list, unless its callback runs or
// expiries of it are queued: the last of them puts it there.
void ReleaseWhenIdle(TimerSlot* record);
// now - due, 0 when not late.
std::uint32_t Lateness(const TimerSlot* record, std::uint32_t nowMs);

// The multimedia timer callback of every device step; user is the record.
void StepEnded(UINT eventId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

// Runs the expiries queued while the lock was held, in order.
void RunQueuedExpiries(StateGuard& guard);
// Makes every queued expiry stale and drops it.
void DropQueuedExpiries();

}  // namespace vorlak::timer
