// Idle tasks: callbacks the main thread's message hook runs when they are
// due, and on every forced pass (the hidden window's 0x5449 timer, osYield).
#include <algorithm>
#include <new>
#include <utility>

#include "common/handle_registry.h"
#include "os/os_state.h"
#include "os/threads/os_threads.h"
#include "os/threads/os_yield_at.h"
#include "os/threads/thread_lifecycle.h"

namespace vorlak::os {
namespace {

// The longest the idle timer is armed for; a run loop that yields more
// often re-arms it before it comes.
constexpr UINT kIdleTimerBackstopMs = 100;

struct IdleTaskRecord;
// A task's handle is its key here ("IT"), never its address.
using IdleTaskRegistry = HandleRegistry<IdleTask, IdleTaskRecord, 0x4954>;

struct IdleTaskRecord {
  IdleTaskRecord* previous = nullptr;
  IdleTaskRecord* next = nullptr;
  IdleTaskProc callback = nullptr;
  void* userData = nullptr;
  std::int32_t intervalMs = 0;  // -1 every pass, 0 forced passes only, n every n ms
  std::uint32_t dueMs = 0;      // 0 = not scheduled
  std::int16_t runningDepth = 0;
  std::int16_t removeRequested = 0;
  IdleTaskRegistry::Registration registration;
};

struct IdleList {
  IdleTaskRegistry tasks;
  IdleTaskRecord* head = nullptr;
  std::uint32_t nextDueMs = 0;  // 0 = none
  UINT_PTR timerId = 0;
  IdlePassState passBeforeThreads;  // passes begun before the thread manager runs
};

IdleList& List() {
  static IdleList list;
  return list;
}

IdleTaskRecord* FindTask(const IdleTask* handle) { return List().tasks.Find(handle); }

// At or after, on the wrapping millisecond clock.
bool Reached(std::uint32_t now, std::uint32_t due) { return static_cast<std::int32_t>(now - due) >= 0; }

// 0 means "not scheduled", so a due time that wraps onto 0 moves to 1.
std::uint32_t DueTime(std::uint32_t now, std::int32_t interval) {
  const std::uint32_t due = interval == -1 ? now : now + static_cast<std::uint32_t>(interval);
  return due == 0 ? 1 : due;
}

void LowerNextDue(std::uint32_t due) {
  IdleList& list = List();
  if (list.nextDueMs == 0 || static_cast<std::int32_t>(due - list.nextDueMs) < 0) list.nextDueMs = due;
}

void Schedule(IdleTaskRecord* task, std::uint32_t now) {
  if (task->intervalMs == 0) {
    task->dueMs = 0;
    return;
  }
  task->dueMs = DueTime(now, task->intervalMs);
  LowerNextDue(task->dueMs);
}

void Unlink(IdleTaskRecord* task) {
  IdleList& list = List();
  if (task->previous != nullptr) task->previous->next = task->next;
  else list.head = task->next;
  if (task->next != nullptr) task->next->previous = task->previous;
  task->previous = task->next = nullptr;
}

void StopTimerIfEmpty() {
  IdleList& list = List();
  if (list.head != nullptr) return;
  if (list.timerId != 0) KillTimer(gOsSystemInfo.hiddenWindow, kIdleTimerId);
  list.timerId = 0;
  list.nextDueMs = 0;
}

void Destroy(IdleTaskRecord* task) {
  Unlink(task);
  StopTimerIfEmpty();
  task->~IdleTaskRecord();
  osLocalFree(task);
}

IdlePassState& PassOfRunningThread() {
  IdlePassState* pass = osIdlePassOfRunningThread();
  return pass != nullptr ? *pass : List().passBeforeThreads;
}

void RunOne(IdlePassState& pass, IdleTaskRecord* task) {
  ++task->runningDepth;
  pass.runningTask = task->registration.handle();
  try {
    task->callback(task->registration.handle(), task->userData);
  } catch (...) {
    // A task that raises is taken out rather than raising again every pass.
    task->removeRequested = 1;
    SetError(kErrCallbackRaised);
  }
  pass.runningTask = nullptr;
  --task->runningDepth;
}

}  // namespace

bool IdleTasksDue(std::uint32_t nowMs) {
  const IdleList& list = List();
  return list.nextDueMs != 0 && Reached(nowMs, list.nextDueMs);
}

std::optional<std::uint32_t> TimeToNextIdleTask(std::uint32_t nowMs, const IdleTask* except) {
  std::optional<std::uint32_t> nearest;
  for (const IdleTaskRecord* task = List().head; task != nullptr; task = task->next) {
    if (task->dueMs == 0 || task->removeRequested != 0 || task->registration.handle() == except) continue;
    const std::uint32_t wait = Reached(nowMs, task->dueMs) ? 0 : task->dueMs - nowMs;
    if (!nearest || wait < *nearest) nearest = wait;
  }
  return nearest;
}

void RearmIdleTimer(std::uint32_t nowMs) {
  IdleList& list = List();
  if (list.timerId == 0) return;
  std::optional<std::uint32_t> next = osTimeToNextWork(nowMs);
  // A task that runs on forced passes only is given one every period.
  for (const IdleTaskRecord* task = list.head; task != nullptr; task = task->next)
    if (task->intervalMs == 0 && task->removeRequested == 0) next = 0;
  // With nothing due the timer still comes now and then: work that a
  // window procedure makes due after this look (an event it sets for a
  // thread) is taken up by a modal loop's wait then at the latest.
  const UINT elapse = std::clamp<UINT>(next.value_or(kIdleTimerBackstopMs), 1, kIdleTimerBackstopMs);
  SetTimer(gOsSystemInfo.hiddenWindow, kIdleTimerId, elapse, nullptr);
}

bool AnyIdleTasks() { return List().head != nullptr; }

void RemoveAllIdleTasks() {
  while (List().head != nullptr) Destroy(List().head);
}

}  // namespace vorlak::os

using namespace vorlak::os;

void osAbandonIdlePass(IdlePassState& pass) {
  IdleTask* handle = std::exchange(pass.runningTask, nullptr);
  if (pass.depth == 0) return;
  pass.depth = 0;
  IdleList& list = List();
  // The walk stops here, and the tasks it had not reached yet count again.
  for (IdleTaskRecord* other = list.head; other != nullptr; other = other->next)
    if (other->dueMs != 0) LowerNextDue(other->dueMs);
  IdleTaskRecord* task = FindTask(handle);
  if (task == nullptr) return;
  --task->runningDepth;
  if (task->removeRequested != 0 && task->runningDepth == 0) Destroy(task);
}

IdleTask* osInstallIdleTask(IdleTaskProc callback, void* userData, std::int32_t intervalMs) {
  IdleList& list = List();
  void* block = osLocalAlloc(sizeof(IdleTaskRecord));
  if (block == nullptr) {
    SetError(osGetLocalAllocError());
    return nullptr;
  }
  auto* task = new (block) IdleTaskRecord{};
  IdleTask* const handle = task->registration.Register(list.tasks, *task);
  if (handle == nullptr) {
    task->~IdleTaskRecord();
    osLocalFree(task);
    SetError(kThreadErrNoMemory);
    return nullptr;
  }
  task->callback = callback;
  task->userData = userData;
  task->intervalMs = intervalMs;

  if (list.timerId == 0) {
    // Without the hidden window SetTimer would start a thread timer that
    // nothing ever stops.
    if (gOsSystemInfo.hiddenWindow != nullptr) list.timerId = SetTimer(gOsSystemInfo.hiddenWindow, kIdleTimerId, 1, nullptr);
    if (list.timerId == 0) {
      list.timerId = 0;
      task->~IdleTaskRecord();
      osLocalFree(task);
      SetError(kOsErrStartupFailed);
      return nullptr;
    }
  }
  task->next = list.head;
  if (list.head != nullptr) list.head->previous = task;
  list.head = task;
  Schedule(task, osGetTime());
  SetError(0);
  return handle;
}

OsErr osSetIdleTaskInterval(IdleTask* handle, std::int32_t intervalMs) {
  IdleTaskRecord* task = FindTask(handle);
  if (task == nullptr) return SetError(kOsErrNotIdleTask);
  task->intervalMs = intervalMs;
  Schedule(task, osGetTime());
  return SetError(0);
}

OsErr osRemoveIdleTask(IdleTask* handle) {
  IdleTaskRecord* task = FindTask(handle);
  if (task == nullptr) return SetError(kOsErrNotIdleTask);
  if (task->runningDepth > 0) {
    task->removeRequested = 1;  // the pass removes it when its callback returns
    return SetError(0);
  }
  Destroy(task);
  return SetError(0);
}

void osRunIdleTasks(std::uint32_t nowMs, int force) {
  IdleList& list = List();
  // Nested passes on one cooperative thread do nothing; another thread may
  // pass while one is switched away inside its pass.
  IdlePassState& pass = PassOfRunningThread();
  if (pass.depth > 0) return;
  if (force == 0 && !IdleTasksDue(nowMs)) return;
  ++pass.depth;
  list.nextDueMs = 0;
  IdleTaskRecord* task = list.head;
  while (task != nullptr) {
    // A removed task whose earlier call is away on another thread is not
    // called again: its owner may already have freed what it works on.
    const bool due =
        task->removeRequested == 0 && (force != 0 || (task->dueMs != 0 && Reached(nowMs, task->dueMs)));
    if (due) RunOne(pass, task);
    // Read only now: the callback may have removed or added tasks.
    IdleTaskRecord* next = task->next;
    if (task->removeRequested != 0 && task->runningDepth == 0) Destroy(task);
    else if (due) Schedule(task, nowMs);
    task = next;
  }
  --pass.depth;
}
