// The thread manager's state and its bookkeeping: the live objects, the
// scheduler ring, the runnable counts and the scheduler's idle task.
// Everything here is touched only on the main Windows thread, except the
// last error and the handle table.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "os/threads/intrusive_list.h"
#include "os/threads/os_threads.h"
#include "os/threads/sync_object.h"
#include "os/threads/thread_object.h"

namespace vorlak::threads {

struct RingHook {
  static ListHook<ThreadRecord>& Hook(ThreadRecord& thread) { return thread.ringHook; }
};

struct ThreadManager {
  std::atomic<OsErr> lastError{0};
  bool initialised = false;
  std::atomic<bool> shuttingDown{false};  // read by other Windows threads
  ThreadRecord* mainThread = nullptr;
  ThreadRecord* running = nullptr;
  // Set while a thread that deleted itself is being left; freed by the
  // thread switched to.
  ThreadRecord* pendingDeletion = nullptr;
  // The thread the last switch left, whose stack the sanitizer reports.
  ThreadRecord* switchedFrom = nullptr;
  IntrusiveList<SyncObject, ObjectListHook> objects;
  SyncRegistry handles;
  // Held while wait state is examined or changed; events are set and reset
  // through it, so that other Windows threads can signal them.
  DeferLock lock;
  IntrusiveList<ThreadRecord, RingHook> ring;
  int runnable = 0;
  int highPriorityRunnable = 0;
  std::uint16_t noSwitchCount = 0;
  bool choosing = false;  // the scheduler's re-entry guard
  IdleTask* schedulerTask = nullptr;
};

ThreadManager& Manager();

// Stores the code as the last error and returns it.
OsErr SetThreadError(OsErr code);

// The live object a handle names, or null for anything else (a destroyed
// object's handle included, whatever now lives at its address). Safe on any
// Windows thread as far as the check goes.
SyncObject* FindAnyObject(const void* handle);
// The same, for an object of the given kind (ThreadRecord, MutexRecord,
// EventRecord) only.
template <typename Kind>
Kind* FindObject(const void* handle) {
  SyncObject* object = FindAnyObject(handle);
  return object != nullptr && object->IsKind(Kind::kKindTag) ? static_cast<Kind*>(object) : nullptr;
}

// Gives the object a new handle and lists it as live; false, leaving it
// unlisted, without memory for the handle.
bool RegisterObject(SyncObject& object);
// Its handle is refused from now on and it leaves the list.
void UnregisterObject(SyncObject& object);

// Whether objects may be made now; sets 300 when not.
bool CanCreateObjects();
// A new object of the kind, registered as live; null with 2 without memory.
template <typename Kind, typename... Args>
Kind* NewObject(Args&&... args) {
  Kind* object = new (std::nothrow) Kind(std::forward<Args>(args)...);
  if (object == nullptr || !RegisterObject(*object)) {
    delete object;
    SetThreadError(kThreadErrNoMemory);
    return nullptr;
  }
  SetThreadError(0);
  return object;
}

// Runnable: alive (in the ring) and not suspended. A scope around a change
// of a thread's ring membership, suspend count or priority, keeping the
// runnable counts and the scheduler task right.
class RunnableChange {
 public:
  explicit RunnableChange(ThreadRecord& thread);
  ~RunnableChange();
  RunnableChange(const RunnableChange&) = delete;
  RunnableChange& operator=(const RunnableChange&) = delete;

 private:
  ThreadRecord& thread_;
  bool wasRunnable_;
  bool wasHigh_;
};

bool IsRunnable(const ThreadRecord& thread);

// Ring membership; the scheduler task exists while two threads or more do.
void JoinRing(ThreadRecord& thread);
void LeaveRing(ThreadRecord& thread);

// The running thread may not be switched away from while this lasts.
class NoSwitchScope {
 public:
  NoSwitchScope() { ok_ = osDisableThreadSwitching() == 0; }
  ~NoSwitchScope() {
    if (ok_) osEnableThreadSwitching();
  }
  NoSwitchScope(const NoSwitchScope&) = delete;
  NoSwitchScope& operator=(const NoSwitchScope&) = delete;

 private:
  bool ok_;
};

// At or after, on the wrapping millisecond clock.
inline bool Reached(std::uint32_t now, std::uint32_t when) { return static_cast<std::int32_t>(now - when) >= 0; }

}  // namespace vorlak::threads
