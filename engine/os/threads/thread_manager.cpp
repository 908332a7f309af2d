/*
 * Holds the thread manager's state in a single heap instance and does its bookkeeping. Objects get
 * a handle in the registry and a place in the live list. Threads join and leave the scheduler
 * ring, and every change to whether a thread may run goes through a RunnableChange scope, whose
 * destructor corrects the runnable and high-priority counts. Ring size decides whether the
 * scheduler idle task exists: it does from two threads up. The high-priority count decides how
 * often the task calls osReschedule.
 */
#include "os/threads/thread_manager.h"


#include "os/threads/defer_routing.h"
#include "os/threads/scheduler.h"

namespace vorlak::threads {
namespace {

// The interval the idle task takes to run on every idle pass.
constexpr std::int32_t kEveryPass = -1;

void SchedulerTask(IdleTask*, void*) { osReschedule(osGetTime()); }

std::int32_t SchedulerInterval() {
  return Manager().highPriorityRunnable > 0 ? kEveryPass : static_cast<std::int32_t>(kThreadSliceMs);
}

// Installed while two threads or more share the ring; runs on every idle
// pass while a high-priority thread may run, else once a slice.
void UpdateSchedulerTask(bool intervalMayHaveChanged) {
  ThreadManager& manager = Manager();
  const bool wanted = manager.ring.Size() >= 2;
  if (wanted && manager.schedulerTask == nullptr) {
    manager.schedulerTask = osInstallIdleTask(&SchedulerTask, nullptr, SchedulerInterval());
  } else if (!wanted && manager.schedulerTask != nullptr) {
    osRemoveIdleTask(manager.schedulerTask);
    manager.schedulerTask = nullptr;
  } else if (intervalMayHaveChanged && manager.schedulerTask != nullptr) {
    osSetIdleTaskInterval(manager.schedulerTask, SchedulerInterval());
  }
}

}  // namespace

ThreadManager& Manager() {
  static ThreadManager* manager = new ThreadManager;  // other Windows threads may outlive statics
  return *manager;
}

OsErr SetThreadError(OsErr code) {
  Manager().lastError.store(code, std::memory_order_relaxed);
  return code;
}

SyncObject* FindAnyObject(const void* handle) { return Manager().handles.Find(handle); }

bool RegisterObject(SyncObject& object) {
  ThreadManager& manager = Manager();
  // On failure the object is never pushed onto the list, so NewObject can delete it without
  // unlinking.
  if (object.registration.Register(manager.handles, object) == nullptr) return false;
  manager.objects.PushBack(object);
  return true;
}

void UnregisterObject(SyncObject& object) {
  ThreadManager& manager = Manager();
  // The handle is reset first, so the fence below only has to wait out posters that found it
  // before this point.
  object.registration.Reset();
  manager.objects.Remove(object);
  // A poster on another Windows thread checks handles with the manager's
  // queue held; once through here, none is still reading this record.
  FenceDeferredPosts(&manager.lock);
}

bool CanCreateObjects() {
  const ThreadManager& manager = Manager();
  if (manager.initialised && !manager.shuttingDown) return true;
  SetThreadError(kThreadErrShuttingDown);
  return false;
}

bool IsRunnable(const ThreadRecord& thread) {
  return Manager().ring.Contains(const_cast<ThreadRecord&>(thread)) && thread.suspendCount == 0;
}

RunnableChange::RunnableChange(ThreadRecord& thread)
    : thread_(thread), wasRunnable_(IsRunnable(thread)), wasHigh_(wasRunnable_ && thread.IsHighPriority()) {}

RunnableChange::~RunnableChange() {
  ThreadManager& manager = Manager();
  const bool runnable = IsRunnable(thread_);
  const bool high = runnable && thread_.IsHighPriority();
  // Each count moves by after minus before: suspending a runnable high-priority thread gives -1 to
  // both, and if that takes highPriorityRunnable from 1 to 0 the task drops to once a slice.
  manager.runnable += static_cast<int>(runnable) - static_cast<int>(wasRunnable_);
  const int highBefore = manager.highPriorityRunnable;
  manager.highPriorityRunnable += static_cast<int>(high) - static_cast<int>(wasHigh_);
  // Only crossing zero changes the interval, in either direction.
  const bool intervalChanged = (highBefore == 0) != (manager.highPriorityRunnable == 0);
  UpdateSchedulerTask(intervalChanged);
}

void JoinRing(ThreadRecord& thread) {
  RunnableChange change(thread);
  // The scope's destructor runs after the push, so it counts the thread as now in the ring.
  Manager().ring.PushBack(thread);
}

void LeaveRing(ThreadRecord& thread) {
  RunnableChange change(thread);
  Manager().ring.Remove(thread);
}

}  // namespace vorlak::threads
