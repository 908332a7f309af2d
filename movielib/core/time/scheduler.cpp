#include "time/scheduler.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "time/scheduler_table.h"
#include "win/winmm.h"

namespace cincore {
namespace {

SchedulerState& State() { return TheSchedulerState(); }

// The registered messages' ids, read by the message hook on every message
// a client thread retrieves: no lock for them.
std::atomic<UINT> gSchedulerMessage{0};
std::atomic<UINT> gIdleEventMessage{0};

// In the static TLS block: the library is loaded at run time beside
// component files that come and go, and dynamic TLS slots of unloaded
// modules mislead the leak checker's walk of every thread.
[[gnu::tls_model("initial-exec")]] thread_local int tLockDepth = 0;
// Set while the thread drains its own scheduler messages: the message hook
// then dispatches nothing (the windows stay pending for the next post).
[[gnu::tls_model("initial-exec")]] thread_local bool tDraining = false;

// Signed distance from now to a clock value: the clock wraps at 2^32.
std::int32_t MsFrom(std::uint32_t now, std::uint32_t when) { return static_cast<std::int32_t>(when - now); }

TaskSlot* FindTask(SchedulerTable& table, std::uint32_t owner) {
  for (TaskSlot& task : table.tasks) {
    if (task.threadSlot != 0 && task.owner == owner) return &task;
  }
  return nullptr;
}

int FindThreadSlot(const SchedulerTable& table, std::uint32_t thread) {
  for (std::size_t i = 0; i < kSchedulerSlots; ++i) {
    if (table.threadIds[i] == thread && thread != 0) return static_cast<int>(i);
  }
  return -1;
}

bool ThreadSlotInUse(const SchedulerTable& table, std::uint8_t threadSlot) {
  return std::any_of(table.tasks.begin(), table.tasks.end(),
                     [&](const TaskSlot& task) { return task.threadSlot == threadSlot; });
}

bool WindowSlotInUse(const SchedulerTable& table, std::uint8_t windowSlot) {
  return std::any_of(table.tasks.begin(), table.tasks.end(),
                     [&](const TaskSlot& task) { return task.threadSlot != 0 && task.windowSlot == windowSlot; });
}

void ClearTask(SchedulerTable& table, TaskSlot& task) {
  const std::uint8_t threadSlot = task.threadSlot;
  const std::uint8_t windowSlot = task.windowSlot;
  task = TaskSlot{};
  if (windowSlot != 0 && !WindowSlotInUse(table, windowSlot)) table.windows[windowSlot - 1] = WindowEntry{};
  if (threadSlot != 0 && !ThreadSlotInUse(table, threadSlot)) {
    table.threadIds[threadSlot - 1] = 0;
    table.postState[threadSlot - 1] = PostState::kNone;
    table.dispatching[threadSlot - 1] = false;
  }
  if (table.taskCount > 0) --table.taskCount;
}

void TimerProc(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

// Arms the one event for the earliest due task. threadSlot (index + 1) names
// the calling thread's slot, 0 when the timer procedure calls.
void ArmSchedulerTimer(SchedulerTable& table, std::uint8_t threadSlot) {
  if (!table.running || table.taskCount == 0) return;
  // A dispatching thread re-arms when its dispatch ends.
  if (threadSlot != 0 && table.dispatching[threadSlot - 1]) return;
  const std::uint32_t now = timeGetTime();
  std::int32_t delay = static_cast<std::int32_t>(kSchedulerMaxDelayMs);
  for (const TaskSlot& task : table.tasks) {
    if (task.threadSlot != 0 && task.due) delay = std::min(delay, std::max(MsFrom(now, task.dueMs), 0));
  }
  delay = std::max(delay, static_cast<std::int32_t>(table.timerPeriod));
  const std::uint32_t target = now + static_cast<std::uint32_t>(delay);
  if (table.timerEventId != 0 && table.armedDueMs == target) return;
  if (table.timerEventId != 0) table.staleEvents.push_back(table.timerEventId);
  table.timerEventId = timeSetEvent(static_cast<UINT>(delay), table.timerPeriod, TimerProc, target, TIME_ONESHOT);
  table.armedDueMs = table.timerEventId != 0 ? target : 0;
}

// A due timer task, as the timer procedure found it under the lock.
struct TimerTaskCall {
  std::size_t slot;
  std::uint32_t owner;
  CinSchedulerTaskProc procedure;
};

// Whether the slot still holds the task that was found due: an earlier
// procedure, or another thread, may have removed or replaced it meanwhile.
bool StillDue(const SchedulerTable& table, const TimerTaskCall& call) {
  const TaskSlot& task = table.tasks[call.slot];
  return table.running && task.threadSlot != 0 && task.due && task.owner == call.owner &&
         task.procedure == call.procedure;
}

void TimerProc(UINT timerId, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR parameter) {
  std::array<TimerTaskCall, kSchedulerSlots> calls;
  std::size_t callCount = 0;
  {
    SchedulerLock guard;
    SchedulerTable& table = guard.table();
    // A replaced event that fired before it could be killed does nothing.
    if (!table.running || timerId != table.timerEventId) return;
    table.timerEventId = 0;
    table.firedEventId = timerId;
    table.armedDueMs = 0;
    const std::uint32_t now = timeGetTime();
    for (std::size_t i = 0; i < kSchedulerSlots; ++i) {
      const TaskSlot& task = table.tasks[i];
      if (task.threadSlot == 0 || !task.due || MsFrom(now, task.dueMs) > 0) continue;
      if (task.windowSlot == 0 && task.procedure != nullptr) calls[callCount++] = {i, task.owner, task.procedure};
    }
  }
  // Timer tasks run without the scheduler's lock, as window tasks do: a
  // procedure that calls the API would otherwise wait for the API lock while
  // a client thread inside the API waits for the scheduler's.
  for (std::size_t i = 0; i < callCount; ++i) {
    const TimerTaskCall& call = calls[i];
    TaskSlot* slot;
    {
      SchedulerLock guard;
      if (!StillDue(guard.table(), call)) continue;
      slot = &guard.table().tasks[call.slot];
    }
    call.procedure(timerId, message, call.owner, slot, static_cast<std::uintptr_t>(parameter));
  }

  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  if (!table.running) return;
  const std::uint32_t now = timeGetTime();
  table.postState.fill(PostState::kNone);
  for (TaskSlot& task : table.tasks) {
    if (task.threadSlot == 0 || !task.due || MsFrom(now, task.dueMs) > 0) continue;
    const std::size_t thread = task.threadSlot - 1u;
    switch (table.postState[thread]) {
      case PostState::kNone:
        if (PostThreadMessageA(table.threadIds[thread], table.schedulerMessage, 0, static_cast<LPARAM>(task.dueMs))) {
          table.postState[thread] = PostState::kPosted;
          break;
        }
        OutputDebugStringA("Timer post failed\n");
        table.postState[thread] = PostState::kFailed;
        task.dueMs = now + kSchedulerMaxDelayMs;
        continue;
      case PostState::kFailed:
        OutputDebugStringA("Timer post recovery failed\n");
        continue;
      case PostState::kPosted:
        break;
    }
    // A window task runs once per time asked for: it waits to be asked again.
    if (task.windowSlot != 0) {
      task.due = false;
      table.windows[task.windowSlot - 1].pending = true;
    }
  }
  ArmSchedulerTimer(table, 0);
}

}  // namespace

SchedulerLock::SchedulerLock() {
  State().lock.lock();
  ++tLockDepth;
}

SchedulerLock::~SchedulerLock() {
  std::vector<UINT> stale;
  if (--tLockDepth == 0) stale.swap(State().table.staleEvents);
  State().lock.unlock();
  for (UINT id : stale) timeKillEvent(id);
}

SchedulerTable& SchedulerLock::table() { return State().table; }

bool SchedulerInit(HMODULE) {
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  std::vector<UINT> stale = std::move(table.staleEvents);
  if (table.timerEventId != 0) stale.push_back(table.timerEventId);
  if (table.firedEventId != 0) stale.push_back(table.firedEventId);
  table = SchedulerTable{};
  table.staleEvents = std::move(stale);
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return false;
  table.timerPeriod = std::max<UINT>(caps.wPeriodMin, 1);
  timeBeginPeriod(table.timerPeriod);
  table.schedulerMessage = RegisterWindowMessageA("Cinevo Scheduler");
  table.idleEventMessage = RegisterWindowMessageA("Cinevo Idle Event");
  gSchedulerMessage = table.schedulerMessage;
  gIdleEventMessage = table.idleEventMessage;
  table.running = table.schedulerMessage != 0 && table.idleEventMessage != 0;
  return table.running;
}

void SchedulerStop() {
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  if (!table.running) return;
  table.running = false;
  if (table.timerEventId != 0) table.staleEvents.push_back(table.timerEventId);
  if (table.firedEventId != 0) table.staleEvents.push_back(table.firedEventId);
  table.timerEventId = 0;
  table.firedEventId = 0;
  table.armedDueMs = 0;
  timeEndPeriod(table.timerPeriod);
}

UINT SchedulerMessage() { return gSchedulerMessage; }
UINT IdleEventMessage() { return gIdleEventMessage; }

std::int32_t RegisterSchedulerTask(std::uint32_t owner, HWND window, CinSchedulerTaskProc procedure) {
  const bool windowTask = procedure == nullptr;
  const std::uint32_t thread = GetCurrentThreadId();
  if (windowTask && (window == nullptr || GetWindowThreadProcessId(window, nullptr) != thread)) return 0;
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  if (TaskSlot* earlier = FindTask(table, owner)) ClearTask(table, *earlier);
  auto task = std::find_if(table.tasks.begin(), table.tasks.end(), [](const TaskSlot& t) { return t.threadSlot == 0; });
  if (task == table.tasks.end()) return 0;
  int threadSlot = FindThreadSlot(table, thread);
  if (threadSlot < 0) {
    for (std::size_t i = 0; i < kSchedulerSlots; ++i) {
      if (table.threadIds[i] == 0) {
        threadSlot = static_cast<int>(i);
        break;
      }
    }
  }
  if (threadSlot < 0) return 0;
  int windowSlot = -1;
  if (windowTask) {
    for (std::size_t i = 0; i < kSchedulerSlots && windowSlot < 0; ++i) {
      if (table.windows[i].window == window) windowSlot = static_cast<int>(i);
    }
    for (std::size_t i = 0; i < kSchedulerSlots && windowSlot < 0; ++i) {
      if (table.windows[i].window == nullptr) windowSlot = static_cast<int>(i);
    }
    if (windowSlot < 0) return 0;
    table.windows[windowSlot].window = window;
    table.windows[windowSlot].threadSlot = static_cast<std::uint8_t>(threadSlot + 1);
  }
  if (table.threadIds[threadSlot] != thread) {
    table.threadIds[threadSlot] = thread;
    table.dispatching[threadSlot] = false;
  }
  *task = TaskSlot{false, 0, owner, static_cast<std::uint8_t>(threadSlot + 1),
                   static_cast<std::uint8_t>(windowSlot + 1), procedure};
  ++table.taskCount;
  return 1;
}

void RemoveSchedulerTask(std::uint32_t owner) {
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  if (TaskSlot* task = FindTask(table, owner)) ClearTask(table, *task);
}

std::int32_t ScheduleTaskAt(std::uint32_t owner, std::uint32_t dueMs) {
  UINT schedulerMessage;
  {
    SchedulerLock guard;
    if (FindTask(guard.table(), owner) == nullptr) return 0;
    schedulerMessage = guard.table().schedulerMessage;
  }
  // A wake-up already queued for this thread is superseded by the one this
  // arms; it is dropped outside the lock, and without dispatching. The look
  // asks for that message alone, so it takes nothing from the desktop: it
  // runs inside API calls, and the program's activation must not run there;
  // nor may the client's message hook run its idle work or other threads.
  if (schedulerMessage != 0) {
    tDraining = true;
    MSG drained;
    while (PeekMessageA(&drained, nullptr, schedulerMessage, schedulerMessage, PM_REMOVE | PM_NOYIELD)) {
      // A look returns the thread's quit whatever it asks for: it is put
      // back for the thread's run loop, which would otherwise never end.
      if (drained.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(drained.wParam));
        break;
      }
    }
    tDraining = false;
  }
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  TaskSlot* task = FindTask(table, owner);
  if (task == nullptr) return 0;
  if (task->due && MsFrom(dueMs, task->dueMs) < 0) return 1;
  task->due = true;
  task->dueMs = dueMs;
  ArmSchedulerTimer(table, task->threadSlot);
  return 1;
}

bool IsSchedulerDispatching(std::uint32_t threadId) {
  SchedulerLock guard;
  const SchedulerTable& table = guard.table();
  if (threadId == 0) return table.dispatching[0];
  const int slot = FindThreadSlot(table, threadId);
  return slot >= 0 && table.dispatching[slot];
}

void SchedulerDispatch(LPARAM) {
  if (tDraining) return;
  const std::uint32_t thread = GetCurrentThreadId();
  std::vector<HWND> due;
  UINT idleEvent;
  int slot;
  {
    SchedulerLock guard;
    SchedulerTable& table = guard.table();
    slot = FindThreadSlot(table, thread);
    if (slot < 0 || table.dispatching[slot]) return;
    table.dispatching[slot] = true;
    for (WindowEntry& entry : table.windows) {
      if (entry.window != nullptr && entry.pending && entry.threadSlot == slot + 1) {
        entry.pending = false;
        due.push_back(entry.window);
      }
    }
    idleEvent = table.idleEventMessage;
  }
  // The windows run their tasks, which call the API, without the
  // scheduler's lock: a client thread inside the API may be waiting for it.
  for (HWND window : due) SendMessageA(window, idleEvent, 0, 0);
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  if (table.threadIds[slot] != thread) return;  // its last task went meanwhile
  table.dispatching[slot] = false;
  ArmSchedulerTimer(table, static_cast<std::uint8_t>(slot + 1));
}

void SchedulerDropWindowTasks(HWND window) {
  if (window == nullptr) return;
  SchedulerLock guard;
  SchedulerTable& table = guard.table();
  for (std::size_t i = 0; i < kSchedulerSlots; ++i) {
    if (table.windows[i].window != window) continue;
    for (TaskSlot& task : table.tasks) {
      if (task.threadSlot != 0 && task.windowSlot == i + 1) ClearTask(table, task);
    }
    table.windows[i] = WindowEntry{};
  }
}

}  // namespace cincore
