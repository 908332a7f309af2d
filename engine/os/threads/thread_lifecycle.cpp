// Starting, shutting down and stopping the thread manager.
#include "os/threads/thread_lifecycle.h"

#include <cstdlib>

#include "os/threads/defer_routing.h"
#include "os/threads/scheduler.h"
#include "os/threads/thread_manager.h"

using namespace vorlak::threads;

namespace {

void ResetManager(ThreadManager& manager) {
  manager.lastError = 0;
  manager.shuttingDown = false;
  manager.mainThread = nullptr;
  manager.running = nullptr;
  manager.pendingDeletion = nullptr;
  manager.switchedFrom = nullptr;
  manager.runnable = 0;
  manager.highPriorityRunnable = 0;
  manager.noSwitchCount = 0;
  manager.choosing = false;
  manager.schedulerTask = nullptr;
}

void DestroyObject(SyncObject& object) {
  object.Destroy();
  delete &object;
}

// The shutdown itself: every thread but the main one ends, and from now on
// every wait succeeds, the main thread's included.
void EndAllButMainThread() {
  ThreadManager& manager = Manager();
  manager.noSwitchCount = 0;
  ThreadRecord& main = *manager.mainThread;
  for (SyncObject* object = manager.objects.Front(); object != nullptr;
       object = ObjectListHook::Hook(*object).next) {
    if (object->IsKind(ThreadRecord::kKindTag) && object != &main) object->SetState(ThreadRecord::kEnded);
  }
  manager.shuttingDown = true;
  if (main.waitingFor != nullptr) main.waitingFor->RemoveWaiter(main, 0);
  {
    RunnableChange change(main);
    main.suspendCount = 0;
  }
  main.wakeMs.reset();
  SetThreadError(0);
}

}  // namespace

OsErr osInitThreads() {
  ThreadManager& manager = Manager();
  if (manager.initialised) return SetThreadError(0);
  ResetManager(manager);
  osDeferLockInit(&manager.lock, 0);
  if (!StartDeferredRouting(GetCurrentThreadId())) return SetThreadError(kThreadErrNoMemory);

  // The main thread runs on the Windows thread's own stack and needs none.
  ThreadRecord* main = NewObject<ThreadRecord>(nullptr, nullptr, ThreadRecord::kDefaultPriority, nullptr);
  if (main == nullptr) {
    StopDeferredRouting();
    return SetThreadError(kThreadErrNoMemory);
  }
  manager.mainThread = main;
  manager.running = main;
  main->SetState(ThreadRecord::kAlive);
  StartSlice(*main, osGetTime());
  manager.initialised = true;
  return SetThreadError(0);
}

void osTermThreads() {
  ThreadManager& manager = Manager();
  if (!manager.initialised) return;
  // Entered and never left: no queued call runs from here on.
  osDeferLockEnter(&manager.lock);

  // The running thread goes last: the others may still reach it (as owner
  // or waiter) while they are destroyed. Called on another cooperative
  // thread than the main one, that thread's stack is in use and its record
  // is left behind.
  ThreadRecord* running = manager.running;
  while (SyncObject* object = manager.objects.Front()) {
    SyncObject* victim = object;
    if (victim == running) victim = ObjectListHook::Hook(*object).next;
    if (victim == nullptr) break;
    DestroyObject(*victim);
  }
  if (running == manager.mainThread) DestroyObject(*running);

  osDeferLockUnlink(&manager.lock);
  StopDeferredRouting();
  if (manager.schedulerTask != nullptr) osRemoveIdleTask(manager.schedulerTask);
  ResetManager(manager);
  manager.initialised = false;
}

// From a cooperative thread other than the main one, control does not come
// back: the main thread resumes where it last switched away (its sleep,
// wait or switch returns 0) and the caller's thread stays ended.
void osShutdownThreads() {
  ThreadManager& manager = Manager();
  if (!manager.initialised) return;
  EndAllButMainThread();
  ThreadRecord& main = *manager.mainThread;
  if (manager.running != &main) {
    StartSlice(main, osGetTime());
    SwitchTo(main, Departure::kForGood);
    std::abort();  // nothing switches back to an ended thread
  }
}

void osShutdownThreadsAndExit(UINT exitCode) {
  if (Manager().initialised) EndAllButMainThread();
  ExitProcess(exitCode);
  std::abort();
}

IdlePassState* osIdlePassOfRunningThread() {
  vorlak::threads::ThreadManager& manager = vorlak::threads::Manager();
  if (!manager.initialised || manager.running == nullptr) return nullptr;
  return &manager.running->idlePass;
}
