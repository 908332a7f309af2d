// The thread manager's state and its bookkeeping: the live objects, the
// scheduler ring, the runnable counts and the scheduler's idle task.
// Everything here is touched only on the main Windows thread, except the
// last error and the live set.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "common/live_set.h"
#include "os/threads/intrusive_list.h"
#include "os/threads/os_threads.h"
#include "os/threads/sync_object.h"
#include "os/threads/thread_object.h"

namespace vorlak::threads {

struct RingHook {
  static ListHook<OsThread>& Hook(OsThread& thread) { return thread.ringHook; }
};

struct ThreadManager {
  std::atomic<OsErr> lastError{0};
  bool initialised = false;
  std::atomic<bool> shuttingDown{false};  // read by other Windows threads
  OsThread* mainThread = nullptr;
  OsThread* running = nullptr;
  // Set while a thread that deleted itself is being left; freed by the
  // thread switched to.
  OsThread* pendingDeletion = nullptr;
  // The thread the last switch left, whose stack the sanitizer reports.
  OsThread* switchedFrom = nullptr;
  IntrusiveList<SyncObject, ObjectListHook> objects;
  LiveSet live;
  // Held while wait state is examined or changed; events are set and reset
  // through it, so that other Windows threads can signal them.
  DeferLock lock;
  IntrusiveList<OsThread, RingHook> ring;
  int runnable = 0;
  int highPriorityRunnable = 0;
  std::uint16_t noSwitchCount = 0;
  bool choosing = false;  // the scheduler's re-entry guard
  IdleTask* schedulerTask = nullptr;
};

ThreadManager& Manager();

// Stores the code as the last error and returns it.
OsErr SetThreadError(OsErr code);

// A handle of the given kind (OsThread, OsMutex, OsEvent), or null when the
// handle is not a live object of that kind. Safe on any Windows thread as
// far as the check goes.
template <typename Kind>
Kind* FindObject(const void* handle) {
  ThreadManager& manager = Manager();
  if (!manager.live.Contains(handle)) return nullptr;
  auto* object = static_cast<SyncObject*>(const_cast<void*>(handle));
  return object->HasTags(Kind::kKindTag) ? static_cast<Kind*>(object) : nullptr;
}
SyncObject* FindAnyObject(const void* handle);

// Handles are the objects' own addresses.
void RegisterObject(SyncObject& object);
void UnregisterObject(SyncObject& object);

// Whether objects may be made now; sets 300 when not.
bool CanCreateObjects();
// A new object of the kind, registered as live; null with 2 without memory.
template <typename Kind, typename... Args>
Kind* NewObject(Args&&... args) {
  Kind* object = new (std::nothrow) Kind(std::forward<Args>(args)...);
  if (object == nullptr) {
    SetThreadError(kThreadErrNoMemory);
    return nullptr;
  }
  RegisterObject(*object);
  SetThreadError(0);
  return object;
}

// Runnable: alive (in the ring) and not suspended. A scope around a change
// of a thread's ring membership, suspend count or priority, keeping the
// runnable counts and the scheduler task right.
class RunnableChange {
 public:
  explicit RunnableChange(OsThread& thread);
  ~RunnableChange();
  RunnableChange(const RunnableChange&) = delete;
  RunnableChange& operator=(const RunnableChange&) = delete;

 private:
  OsThread& thread_;
  bool wasRunnable_;
  bool wasHigh_;
};

bool IsRunnable(const OsThread& thread);

// Ring membership; the scheduler task exists while two threads or more do.
void JoinRing(OsThread& thread);
void LeaveRing(OsThread& thread);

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
