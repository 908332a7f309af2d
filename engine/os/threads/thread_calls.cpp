// The thread calls: creation, suspension, priorities, sleeping, yielding,
// switching, deletion and the manager's switches and getters.
#include <cstdlib>

#include "os/os_state.h"
#include "os/threads/defer_routing.h"
#include "os/threads/os_yield_at.h"
#include "os/threads/scheduler.h"
#include "os/threads/thread_manager.h"

using namespace vorlak::threads;

namespace {

constexpr std::uint16_t kMaxCount = 0xFFFF;

OsThread* HandleOrNull(const ThreadRecord* thread) { return thread != nullptr ? HandleOf(*thread) : nullptr; }

}  // namespace

OsThread* osCreateThread(OsThreadEntry entry, void* parameter, std::uint32_t stackSize, std::uint16_t priority) {
  if (!CanCreateObjects()) return nullptr;
  std::unique_ptr<ThreadStack> stack = ThreadStack::Create(stackSize);
  if (stack == nullptr) {
    SetThreadError(kThreadErrNoStack);
    return nullptr;
  }
  ThreadRecord* thread = NewObject<ThreadRecord>(entry, parameter, priority, std::move(stack));
  if (thread == nullptr) return nullptr;
  thread->suspendCount = 1;
  thread->SetState(ThreadRecord::kAlive);
  return HandleOf(*thread);
}

OsErr osResumeThread(OsThread* handle) {
  ThreadRecord* thread = FindObject<ThreadRecord>(handle);
  if (thread == nullptr) return SetThreadError(kThreadErrBadObject);
  if (Manager().shuttingDown) return SetThreadError(kThreadErrShuttingDown);
  if (thread->Ended()) return SetThreadError(kThreadErrEnded);
  if (thread->suspendCount == 0) return SetThreadError(kThreadErrCount);
  {
    RunnableChange change(*thread);
    --thread->suspendCount;
  }
  return SetThreadError(0);
}

OsErr osSuspendThread(OsThread* handle) {
  ThreadManager& manager = Manager();
  ThreadRecord* thread = FindObject<ThreadRecord>(handle);
  if (thread == nullptr) return SetThreadError(kThreadErrBadObject);
  const bool isRunning = thread == manager.running;
  if (thread->Ended() && !manager.shuttingDown) return SetThreadError(kThreadErrEnded);
  if (isRunning && manager.noSwitchCount > 0) return SetThreadError(kThreadErrSwitchingDisabled);
  if (thread->suspendCount == kMaxCount) return SetThreadError(kThreadErrCount);
  if (isRunning && thread->suspendCount == 0) {
    if (manager.runnable <= 1) return SetThreadError(kThreadErrLastRunnable);
    if (InSendMessage() != FALSE) return SetThreadError(kThreadErrMainThreadOrSentMessage);
  }
  {
    RunnableChange change(*thread);
    ++thread->suspendCount;
  }
  if (isRunning) Reschedule(osGetTime());
  return SetThreadError(0);
}

OsErr osSetThreadPriority(OsThread* handle, std::uint16_t priority) {
  ThreadRecord* thread = FindObject<ThreadRecord>(handle);
  if (thread == nullptr) return SetThreadError(kThreadErrBadObject);
  if (thread->Ended()) return SetThreadError(kThreadErrEnded);
  {
    RunnableChange change(*thread);
    thread->priority = priority;
  }
  return SetThreadError(0);
}

namespace {

bool MaySleep() {
  const ThreadManager& manager = Manager();
  return manager.initialised && manager.noSwitchCount == 0 && !manager.shuttingDown;
}

OsErr SleepFrom(std::uint32_t now, std::int32_t ms) {
  if (ms >= 0) {
    ThreadRecord& running = *Manager().running;
    running.sliceEndMs.reset();
    running.wakeMs = now + static_cast<std::uint32_t>(ms);
  }
  // Any other negative time means as -1: give way only at the slice's end.
  Reschedule(now);
  return SetThreadError(0);
}

}  // namespace

OsErr osSleep(std::int32_t ms) {
  if (!MaySleep()) return 0;
  return SleepFrom(osGetTime(), ms);
}

void osYield() {
  if (!Manager().initialised) return;
  osYieldAt(osGetTime());
}

void osYieldAt(std::uint32_t nowMs) {
  ThreadManager& manager = Manager();
  if (!manager.initialised) return;
  // One clock reading serves the idle pass and the sleep, unless idle tasks
  // ran in between and took time.
  std::uint32_t now = nowMs;
  const bool onMainThread = manager.running == manager.mainThread;
  if (onMainThread) {
    NoSwitchScope noSwitch;
    const bool tasksRun = vorlak::os::AnyIdleTasks();
    osRunIdleTasks(now, 1);
    if (tasksRun) now = osGetTime();
  }
  if (MaySleep()) SleepFrom(now, 0);
  // Back on the main thread with the others' turns over: the idle timer
  // comes when their next work is due, not before.
  if (onMainThread && vorlak::os::AnyIdleTasks()) vorlak::os::RearmIdleTimer(osGetTime());
}

std::optional<std::uint32_t> osTimeToNextWork(std::uint32_t nowMs) {
  ThreadManager& manager = Manager();
  if (!manager.initialised) return std::nullopt;
  // The scheduler's own task only ends slices of a thread that runs; a
  // yield of the main thread finds no work in it unless a thread may run,
  // which the ring below tells.
  std::optional<std::uint32_t> nearest = vorlak::os::TimeToNextIdleTask(nowMs, manager.schedulerTask);
  const auto consider = [&](std::uint32_t when) {
    const std::uint32_t wait = static_cast<std::int32_t>(when - nowMs) <= 0 ? 0 : when - nowMs;
    if (!nearest || wait < *nearest) nearest = wait;
  };
  DeferLockHold hold(manager.lock);
  for (ThreadRecord* thread = manager.ring.Front(); thread != nullptr; thread = manager.ring.Next(*thread)) {
    if (thread == manager.mainThread || thread->suspendCount != 0) continue;
    if (thread->IsWaiting()) {
      if (thread->waitDeadlineMs) consider(*thread->waitDeadlineMs);
    } else {
      consider(thread->wakeMs.value_or(nowMs));
    }
  }
  return nearest;
}

OsErr osSwitchToThread(OsThread* handle) {
  ThreadManager& manager = Manager();
  ThreadRecord* target = FindObject<ThreadRecord>(handle);
  if (target == nullptr) return SetThreadError(kThreadErrBadObject);
  if (manager.shuttingDown) return SetThreadError(kThreadErrShuttingDown);
  if (target->Ended()) return SetThreadError(kThreadErrEnded);
  ThreadRecord& self = *manager.running;
  if (target == &self || manager.choosing) return SetThreadError(0);

  const std::optional<std::uint32_t> sliceEnd = self.sliceEndMs;
  self.sliceEndMs.reset();
  ++target->boost;
  Choice choice{};
  {
    manager.choosing = true;
    choice = ChooseNextThread(osGetTime(), false);
    manager.choosing = false;
  }
  --target->boost;
  if (choice.thread == target) {
    StartSlice(*target, choice.now);
    // Raised while away, so that a thread handing control back finds it first.
    ++self.boost;
    SwitchTo(*target, Departure::kReturning);
    --self.boost;
  } else {
    self.sliceEndMs = sliceEnd;
  }
  return SetThreadError(0);
}

OsErr osDeleteObject(void* handle) {
  ThreadManager& manager = Manager();
  SyncObject* object = FindAnyObject(handle);
  if (object == nullptr) return SetThreadError(kThreadErrBadObject);

  if (ThreadRecord* thread = FindObject<ThreadRecord>(handle); thread != nullptr) {
    if (thread == manager.mainThread) return SetThreadError(kThreadErrMainThreadOrSentMessage);
    if (thread == manager.running) {
      // Inside the scheduler's choice or a deferred call, callers on this
      // stack hold locks that leaving it for good would never release.
      if (manager.noSwitchCount > 0 || manager.choosing || InsideDeferredCall()) {
        return SetThreadError(kThreadErrSwitchingDisabled);
      }
      if (manager.runnable <= 1) return SetThreadError(kThreadErrLastRunnable);
      SetThreadError(0);
      thread->SetState(ThreadRecord::kEnded);
      // Freed by the thread switched to, once this stack is no longer in use.
      manager.pendingDeletion = thread;
      LeaveEndedThread();
    }
  } else if (MutexRecord* mutex = FindObject<MutexRecord>(handle); mutex != nullptr) {
    if (mutex->GetOwner() != nullptr && mutex->GetOwner() != manager.running) {
      return SetThreadError(kThreadErrHeldElsewhere);
    }
  }
  object->Destroy();
  delete object;
  return SetThreadError(0);
}

OsErr osSetObjectName(void* handle, const char* name) {
  SyncObject* object = FindAnyObject(handle);
  if (object == nullptr) return SetThreadError(kThreadErrBadObject);
  object->SetName(name);
  return SetThreadError(0);
}

OsErr osDisableThreadSwitching() {
  ThreadManager& manager = Manager();
  if (manager.noSwitchCount == kMaxCount) return SetThreadError(kThreadErrCount);
  ++manager.noSwitchCount;
  return SetThreadError(0);
}

OsErr osEnableThreadSwitching() {
  ThreadManager& manager = Manager();
  if (manager.noSwitchCount == 0) return SetThreadError(kThreadErrCount);
  --manager.noSwitchCount;
  return SetThreadError(0);
}

OsThread* osGetCurrentThread() { return HandleOrNull(Manager().running); }
OsThread* osGetMainThread() { return HandleOrNull(Manager().mainThread); }
int osIsShuttingDown() { return Manager().shuttingDown ? 1 : 0; }
OsErr osGetThreadError() { return Manager().lastError.load(std::memory_order_relaxed); }

void osReschedule(std::uint32_t nowMs) { Reschedule(nowMs); }
