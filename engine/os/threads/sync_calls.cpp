// The synchronisation calls: events, mutexes and waits.
#include "os/threads/defer_routing.h"
#include "os/threads/event_object.h"
#include "os/threads/mutex_object.h"
#include "os/threads/os_lock_holds.h"
#include "os/threads/scheduler.h"
#include "os/threads/thread_manager.h"

using namespace vorlak::threads;

namespace {

// Carries the handle, and whether to set or reset, into ResolveEventCall through the void context
// pointer.
struct EventCallRequest {
  const void* handle;
  bool set;
};

// Runs with the manager's queue held, so the event cannot be deleted between
// this check and the queueing of its call.
DeferredCall* ResolveEventCall(void* context) {
  const auto& request = *static_cast<const EventCallRequest*>(context);
  EventRecord* event = FindObject<EventRecord>(request.handle);
  // A handle that is no longer a live event resolves to null, which PostEventCall reports as
  // kThreadErrBadObject.
  if (event == nullptr) return nullptr;
  return request.set ? &event->SetCall() : &event->ResetCall();
}

OsErr PostEventCall(const void* handle, bool set) {
  EventCallRequest request{handle, set};
  // The state change is queued as the event's own deferred call rather than made here; a false
  // return means the handle resolved to no event.
  if (!PostResolvedDeferredCall(&Manager().lock, &ResolveEventCall, &request)) {
    return SetThreadError(kThreadErrBadObject);
  }
  return SetThreadError(0);
}

OsMutex* NewMutex(platform::LockRank rank, bool free) {
  if (!CanCreateObjects()) return nullptr;
  MutexRecord* mutex = NewObject<MutexRecord>(rank);
  if (mutex == nullptr) return nullptr;
  // osCreateMutex(0) reaches here with free false, so the mutex starts in kHeld rather than free.
  if (!free) mutex->SetState(MutexRecord::kHeld);
  return HandleOf(*mutex);
}

}  // namespace

OsEvent* osCreateEvent(int signalled) {
  if (!CanCreateObjects()) return nullptr;
  EventRecord* event = NewObject<EventRecord>(signalled != 0);
  return event != nullptr ? HandleOf(*event) : nullptr;
}

OsMutex* vorlak::threads::CreateRankedMutex(platform::LockRank rank) { return NewMutex(rank, true); }

OsMutex* osCreateMutex(int free) { return NewMutex(platform::LockRank::kClientMutexes, free != 0); }

OsErr osWaitForObject(void* handle, std::int32_t timeoutMs) {
  ThreadManager& manager = Manager();
  SyncObject* object = FindAnyObject(handle);
  if (object == nullptr) return SetThreadError(kThreadErrBadObject);
  // The handle is looked up first, so a dead handle still fails during shutdown; a live one
  // succeeds without blocking.
  if (manager.shuttingDown) return SetThreadError(0);
  ThreadRecord& self = *manager.running;
  // Only waits that may block check the mutex rank order for the waiting thread; polls with
  // time-out 0 skip it.
  if (timeoutMs != 0 && object->IsKind(MutexRecord::kKindTag)) static_cast<MutexRecord*>(object)->CheckOrderFor(self);

  if (timeoutMs != 0 && !object->IsBusyFor(self)) {
    // A thread that takes a free object over and over still gives way once
    // its slice is used up.
    const std::uint32_t start = osGetTime();
    // The object may be deleted while away, so it is looked up again and compared by pointer
    // before waiting on it.
    osSleep(-1);
    if (FindAnyObject(handle) != object) return SetThreadError(kThreadErrObjectDeleted);
    if (timeoutMs > 0) {
      const std::uint32_t spent = osGetTime() - start;
      // The time spent away comes off the time-out: 50 ms with 20 spent leaves 30, while 60 spent
      // leaves 0, a mere poll. Unsigned subtraction keeps this right across the clock wrap.
      timeoutMs = spent >= static_cast<std::uint32_t>(timeoutMs) ? 0 : timeoutMs - static_cast<std::int32_t>(spent);
    }
  }
  // Any negative time-out becomes -1, which Wait treats as no limit.
  return SetThreadError(object->Wait(self, timeoutMs < 0 ? -1 : timeoutMs));
}

OsErr osReleaseMutex(OsMutex* handle) {
  ThreadManager& manager = Manager();
  MutexRecord* mutex = FindObject<MutexRecord>(handle);
  if (mutex == nullptr) return SetThreadError(kThreadErrBadObject);
  if (!manager.shuttingDown) {
    // Releasing a mutex nobody holds gives kThreadErrCount; during shutdown neither check is made,
    // and the mutex is freed whoever holds it.
    if (mutex->GetOwner() == nullptr) return SetThreadError(kThreadErrCount);
    if (mutex->GetOwner() != manager.running) return SetThreadError(kThreadErrNotOwner);
  }
  mutex->SetState(MutexRecord::kFree);
  return SetThreadError(0);
}

OsErr osSetEvent(OsEvent* event) { return PostEventCall(event, true); }

OsErr osResetEvent(OsEvent* event) {
  // Setting an event is still posted during shutdown, but a reset is refused.
  if (Manager().shuttingDown) return SetThreadError(kThreadErrShuttingDown);
  return PostEventCall(event, false);
}
