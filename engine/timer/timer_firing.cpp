// Expiries: a device step ends on the multimedia timer thread; the expiry
// runs the timer's callback there at once, or waits in the timer lock's
// queue while the lock is held.
#include "os/os_core.h"
#include "timer/timer_state.h"

namespace vorlak::timer {
namespace {

thread_local TimerSlot* tCurrentTimer = nullptr;

// Marks the record's callback as running on this thread for its scope.
class RunningScope {
 public:
  explicit RunningScope(TimerSlot* record) : previous_(tCurrentTimer) {
    State().running.push_back({record, std::this_thread::get_id()});
    tCurrentTimer = record;
  }
  ~RunningScope() {
    tCurrentTimer = previous_;
    State().running.pop_back();
    State().callbackReturned.notify_all();
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  TimerSlot* previous_;
};

// After the callback, unless it re-armed or stopped the timer.
void RearmOrStop(TimerSlot* record) {
  if (!record->stopped && record->periodMs != 0) {
    const std::uint32_t lateness = Lateness(record, timeGetTime());
    const std::uint32_t delay = lateness < record->periodMs ? record->periodMs - lateness : 1;
    if (Arm(record, delay)) return;
  }
  record->stopped = true;
  ReleaseWhenIdle(record);
}

void Fire(TimerSlot* record, StateGuard& guard) {
  Disarm(record, guard);
  const TimerProc callback = record->callback;
  void* const userData = record->userData;
  TimerRecord* const handle = record->Handle();
  bool raised = false;
  {
    RunningScope running(record);
    guard.Unlock();
    try {
      if (callback != nullptr) callback(handle, userData);
    } catch (...) {
      raised = true;
    }
    guard.Lock();
  }
  if (raised) {
    // Stopped rather than raising again every period.
    Disarm(record, guard);
    record->stopped = true;
    SetError(kErrCallbackRaised);
  }
  if (!record->active) RearmOrStop(record);
}

void Expire(TimerSlot* record, StateGuard& guard) {
  TimerState& state = State();
  if (state.lockDepth > 0) {
    state.queued.push_back({record, record->generation});
    ++record->queuedExpiries;
    return;
  }
  Fire(record, guard);
}

}  // namespace

TimerSlot* CurrentTimer() { return tCurrentTimer; }

void StepEnded(UINT eventId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* record = reinterpret_cast<TimerSlot*>(user);
  StateGuard guard;
  // Records are freed only after every step has been killed, so a step that
  // ends can still read its record.
  if (DeviceStepEnded(record->device, State().caps, eventId) == StepOutcome::kExpired) Expire(record, guard);
}

void RunQueuedExpiries(StateGuard& guard) {
  TimerState& state = State();
  while (!state.queued.empty()) {
    const QueuedExpiry expiry = state.queued.front();
    state.queued.pop_front();
    TimerSlot* record = expiry.record;
    --record->queuedExpiries;
    if (expiry.generation == record->generation && record->active) Fire(record, guard);
    else ReleaseWhenIdle(record);
  }
}

void DropQueuedExpiries() {
  TimerState& state = State();
  for (const QueuedExpiry& expiry : state.queued) --expiry.record->queuedExpiries;
  state.queued.clear();
}

}  // namespace vorlak::timer
