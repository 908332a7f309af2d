// Timer records: the active and free lists and arming the device.
#include <algorithm>

#include "timer/timer_state.h"

namespace vorlak::timer {
namespace {

thread_local TimerErr tLastError = 0;

// Arm calls this only after the device has started, so only an armed record is on the active list.
void LinkActiveHead(TimerSlot* record) {
  TimerState& state = State();
  record->previous = nullptr;
  record->next = state.activeHead;
  if (state.activeHead != nullptr) state.activeHead->previous = record;
  state.activeHead = record;
}

// This also unlinks the head, and clearing the links leaves next ready for the free list.
void UnlinkActive(TimerSlot* record) {
  TimerState& state = State();
  if (record->previous != nullptr) record->previous->next = record->next;
  else state.activeHead = record->next;
  if (record->next != nullptr) record->next->previous = record->previous;
  record->previous = record->next = nullptr;
}

bool IsRunning(const TimerSlot* record) {
  const auto& running = State().running;
  return std::any_of(running.begin(), running.end(), [&](const RunningCallback& r) { return r.record == record; });
}

}  // namespace

void StateGuard::Unlock() {
  if (lock_.owns_lock()) lock_.unlock();
  // Clearing the list means a later Unlock, such as the destructor's after a Lock, kills no id
  // twice.
  for (UINT eventId : pendingKills_) timeKillEvent(eventId);
  pendingKills_.clear();
}

TimerState& State() {
  static TimerState state;
  return state;
}

TimerErr SetError(TimerErr error) {
  // Per thread: a callback's calls on the timer thread must not change what
  // the main thread reads after its own call.
  tLastError = error;
  return error;
}

TimerErr LastError() { return tLastError; }

TimerSlot* FindTimer(const TimerRecord* handle) { return State().timers.Find(handle); }

bool RunningElsewhere(const TimerSlot* record) {
  const std::thread::id self = std::this_thread::get_id();
  for (const RunningCallback& running : State().running) {
    if (running.thread != self && (record == nullptr || running.record == record)) return true;
  }
  return false;
}

std::uint32_t Lateness(const TimerSlot* record, std::uint32_t nowMs) {
  // The wrapping subtraction read as signed survives timeGetTime rollover: with due at 0xFFFFFFF0
  // and now at 0x00000005, the result is 21 ms late. A time before due gives a negative value,
  // which becomes 0.
  const auto late = static_cast<std::int32_t>(nowMs - record->dueMs);
  return late > 0 ? static_cast<std::uint32_t>(late) : 0;
}

bool Arm(TimerSlot* record, std::uint32_t delayMs) {
  if (!DeviceStart(record->device, State().caps, delayMs, StepEnded, reinterpret_cast<DWORD_PTR>(record)))
    return false;
  // A new generation makes any expiry queued for an earlier arming stale in RunQueuedExpiries.
  ++record->generation;
  LinkActiveHead(record);
  record->active = true;
  record->dueMs = timeGetTime() + delayMs;
  return true;
}

void Disarm(TimerSlot* record, StateGuard& guard) {
  guard.KillAfterUnlock(DeviceCancel(record->device));
  // The generation is raised even when the record is not active, so an expiry already queued is
  // skipped rather than fired.
  ++record->generation;
  if (record->active) UnlinkActive(record);
  record->active = false;
}

void ReleaseWhenIdle(TimerSlot* record) {
  // Each of these blocks release until it ends: the last queued expiry and the callback's end in
  // Fire call this again. The free check keeps a record from being pushed twice.
  if (record->free || record->active || record->queuedExpiries > 0 || IsRunning(record)) return;
  TimerState& state = State();
  record->free = true;
  // Dropping the registration ends the handle, so FindTimer no longer finds this slot through it.
  record->registration.Reset();
  record->previous = nullptr;
  record->next = state.freeHead;
  state.freeHead = record;
}

}  // namespace vorlak::timer
