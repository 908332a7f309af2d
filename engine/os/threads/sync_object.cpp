/*
 * Gives threads, mutexes and events their common waiting behaviour: a state word in which
 * kSignalled means free, and a first-come list of waiting threads. Wait grants at once when the
 * object is not busy; otherwise it records the start time and any deadline, queues the thread and
 * switches away through AwaitWaitResult. RemoveWaiter is where a waiter leaves the list, with the
 * result it wakes with. Signalling drains the list with result 0, and Destroy drains it with
 * kThreadErrObjectDeleted.
 */
#include "os/threads/sync_object.h"

#include "os/threads/defer_routing.h"
#include "os/threads/scheduler.h"
#include "os/threads/thread_manager.h"
#include "os/threads/thread_object.h"

namespace vorlak::threads {

ListHook<SyncObject>& ObjectListHook::Hook(SyncObject& object) { return object.objectHook; }

SyncObject::SyncObject(std::uint32_t kindTag, std::uint16_t state)
    : kindTag_(kindTag), state_(state) {}

void SyncObject::Destroy() {
  while (ThreadRecord* waiter = waiters_.Front()) RemoveWaiter(*waiter, kThreadErrObjectDeleted);
  UnregisterObject(*this);
  name_ = tString();
}

void SyncObject::SetState(std::uint16_t state) {
  state_ = state;
  if (state == kSignalled) GrantWaiters();
}

void SyncObject::GrantWaiters() {
  while (ThreadRecord* waiter = waiters_.Front()) {
    // Stops at the first waiter still refused, so a later waiter is never granted ahead of an
    // earlier one.
    if (IsBusyFor(*waiter)) break;
    Grant(*waiter);
  }
}

OsErr SyncObject::Wait(ThreadRecord& thread, std::int32_t timeoutMs) {
  {
    DeferLockHold hold(Manager().lock);
    if (!IsBusyFor(thread)) {
      Grant(thread);
      return 0;
    }
    // A poll that finds the object busy returns without queueing the thread.
    if (timeoutMs == 0) return kThreadErrTimedOut;
    const std::uint32_t now = osGetTime();
    thread.waitStartMs = now;
    thread.waitDeadlineMs.reset();
    if (timeoutMs > 0) thread.waitDeadlineMs = now + static_cast<std::uint32_t>(timeoutMs);
    thread.waitResult = 0;
    AddWaiter(thread);
  }
  // The lock is left before switching away, so that what was posted
  // meanwhile (perhaps the very call that ends this wait) has run.
  return AwaitWaitResult(thread, timeoutMs);
}

void SyncObject::Grant(ThreadRecord& thread) {
  // Only a thread queued on this object leaves the list; for an immediate grant the base does
  // nothing more.
  if (thread.waitingFor == this) RemoveWaiter(thread, 0);
}

void SyncObject::AddWaiter(ThreadRecord& thread) {
  waiters_.PushBack(thread);
  thread.waitingFor = this;
}

bool SyncObject::IsBusyFor(const ThreadRecord&) const { return state_ != kSignalled; }

void SyncObject::RemoveWaiter(ThreadRecord& thread, OsErr result) {
  // The guard makes a repeated removal, or one for a thread waiting elsewhere, do nothing.
  if (thread.waitingFor != this) return;
  waiters_.Remove(thread);
  thread.waitingFor = nullptr;
  thread.waitDeadlineMs.reset();
  thread.waitResult = result;
}

OsErr SyncObject::NeverEnds(std::int32_t timeoutMs) {
  return timeoutMs < 0 ? kThreadErrDeadlock : kThreadErrTimedOut;
}

}  // namespace vorlak::threads
