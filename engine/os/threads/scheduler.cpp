#include "os/threads/scheduler.h"

#include <cstdlib>
#include <utility>

#include "os/threads/defer_routing.h"
#include "os/threads/fiber_sanitizer.h"
#include "os/threads/thread_manager.h"
#include "platform/lock_order.h"

namespace vorlak::threads {
namespace {

bool SliceUsedUp(const ThreadRecord& thread, std::uint32_t now) {
  return !thread.sliceEndMs || Reached(now, *thread.sliceEndMs);
}

bool SameStanding(const ThreadRecord& a, const ThreadRecord& b) { return a.boost == b.boost && a.priority == b.priority; }

bool RanLongerAgo(const ThreadRecord& thread, const ThreadRecord& other) {
  if (!thread.lastRunMs) return other.lastRunMs.has_value();
  return other.lastRunMs && static_cast<std::int32_t>(*thread.lastRunMs - *other.lastRunMs) < 0;
}

// A higher boost or a higher priority wins, each on its own; at equal
// standing the thread that ran longer ago (or never) wins.
bool Outranks(const ThreadRecord& thread, const ThreadRecord* best) {
  if (best == nullptr) return true;
  if (thread.boost > best->boost || thread.priority > best->priority) return true;
  return SameStanding(thread, *best) && RanLongerAgo(thread, *best);
}

// The threads one choice looks at, in order: the ring once round, from the
// one after the running thread and ending with it; only the running thread
// while switching is disabled. A running thread that has left the ring is
// not looked at, and the round starts at the ring's head.
template <typename Visit>
void ForEachScanned(bool mustLeave, Visit visit) {
  ThreadManager& manager = Manager();
  ThreadRecord& running = *manager.running;
  const bool runningInRing = manager.ring.Contains(running);
  if (manager.noSwitchCount > 0 && !mustLeave && runningInRing) {
    visit(running);
    return;
  }
  ThreadRecord* thread = runningInRing ? manager.ring.NextCyclic(running) : manager.ring.Front();
  for (std::size_t left = manager.ring.Size(); left > 0 && thread != nullptr; --left) {
    ThreadRecord* next = manager.ring.NextCyclic(*thread);
    visit(*thread);
    thread = next;
  }
}

void ExpireDeadlines(bool mustLeave, std::uint32_t now) {
  DeferLockHold hold(Manager().lock);
  ForEachScanned(mustLeave, [now](ThreadRecord& thread) {
    if (thread.IsWaiting() && thread.waitDeadlineMs && Reached(now, *thread.waitDeadlineMs)) {
      thread.waitingFor->RemoveWaiter(thread, kThreadErrTimedOut);
    }
  });
}

ThreadRecord* BestCandidate(bool mustLeave, std::uint32_t now) {
  ThreadRecord* const running = Manager().running;
  // No other thread may run while the Windows thread handles a message sent
  // from another: its sender waits for the answer.
  const bool inSentMessage = InSendMessage() != FALSE;
  ThreadRecord* best = nullptr;
  ForEachScanned(mustLeave, [&](ThreadRecord& thread) {
    const bool candidate = thread.suspendCount == 0 && !thread.IsWaiting() &&
                           (!thread.wakeMs || Reached(now, *thread.wakeMs)) &&
                           (&thread == running || !inSentMessage);
    if (candidate && Outranks(thread, best)) best = &thread;
    else thread.sliceEndMs.reset();
  });
  return best;
}

// How long until a thread's sleep or wait deadline ends; INFINITE when none
// will.
DWORD TimeToNextWake(bool mustLeave, std::uint32_t now) {
  std::optional<std::int32_t> nearest;
  ForEachScanned(mustLeave, [&](ThreadRecord& thread) {
    if (thread.suspendCount != 0) return;
    const std::optional<std::uint32_t> when = thread.IsWaiting() ? thread.waitDeadlineMs : thread.wakeMs;
    if (!when) return;
    const auto delta = static_cast<std::int32_t>(*when - now);
    if (!nearest || delta < *nearest) nearest = delta;
  });
  if (!nearest) return INFINITE;
  return *nearest <= 0 ? 0 : static_cast<DWORD>(*nearest);
}

// The running thread is the ring's only thread and may go on: the choice
// can only fall on it, so the scans (and the lock they take) are skipped.
bool RunningIsTheOnlyChoice(ThreadRecord& running, std::uint32_t now) {
  const ThreadManager& manager = Manager();
  return manager.ring.Size() == 1 && manager.ring.Contains(running) &&
         running.suspendCount == 0 && !running.IsWaiting() && (!running.wakeMs || Reached(now, *running.wakeMs));
}

bool ChoiceNeeded(const ThreadRecord& running, std::uint32_t now) {
  const ThreadManager& manager = Manager();
  return manager.highPriorityRunnable > 0 || running.suspendCount > 0 || running.IsWaiting() ||
         SliceUsedUp(running, now);
}

class ChoosingScope {
 public:
  ChoosingScope() { Manager().choosing = true; }
  ~ChoosingScope() { Manager().choosing = false; }
  ChoosingScope(const ChoosingScope&) = delete;
  ChoosingScope& operator=(const ChoosingScope&) = delete;
};

// Runs on the resumed thread right after every switch, and first thing on a
// new thread: confirms the switch to the sanitizer and frees a thread that
// deleted itself, now that its stack is no longer in use.
void CompleteSwitch() {
  ThreadManager& manager = Manager();
  ThreadRecord& self = *manager.running;
  const void* leftBottom = nullptr;
  std::size_t leftSize = 0;
  fiber::FinishSwitch(self.sanitizerFakeStack, &leftBottom, &leftSize);
  if (ThreadRecord* left = std::exchange(manager.switchedFrom, nullptr); left != nullptr && leftBottom != nullptr) {
    left->sanitizerStackBottom = leftBottom;
    left->sanitizerStackSize = leftSize;
  }
  if (ThreadRecord* dead = std::exchange(manager.pendingDeletion, nullptr); dead != nullptr) {
    dead->Destroy();
    delete dead;
  }
}

}  // namespace

Choice ChooseNextThread(std::uint32_t now, bool mustLeave) {
  ThreadManager& manager = Manager();
  ThreadRecord& running = *manager.running;
  mustLeave = mustLeave || !manager.ring.Contains(running);
  if (!mustLeave && (manager.shuttingDown || !ChoiceNeeded(running, now))) return {&running, false, now};
  if (!mustLeave && RunningIsTheOnlyChoice(running, now)) return {&running, true, now};

  for (;;) {
    ExpireDeadlines(mustLeave, now);
    if (ThreadRecord* best = BestCandidate(mustLeave, now); best != nullptr) {
      if (best != &running && !mustLeave) {
        if (!SliceUsedUp(running, now) && SameStanding(*best, running)) return {&running, false, now};
        running.sliceEndMs.reset();
      }
      return {best, true, now};
    }
    // Nothing can run: whatever other Windows threads posted may change
    // that; otherwise sleep until they post or a sleep or wait runs out.
    if (!RunPostedDeferredCalls()) WaitForDeferredPost(TimeToNextWake(mustLeave, now));
    now = osGetTime();
  }
}

void StartSlice(ThreadRecord& thread, std::uint32_t now) {
  thread.lastRunMs = now;
  thread.sliceEndMs = now + kThreadSliceMs;
  thread.wakeMs.reset();
}

void SwitchTo(ThreadRecord& next, Departure departure) {
  ThreadManager& manager = Manager();
  ThreadRecord& previous = *manager.running;
  if (&previous == &next) return;
  platformLockOrderTaking(&manager, static_cast<int>(platform::LockRank::kThreadSwitch), 1, 0);
  manager.running = &next;
  manager.switchedFrom = &previous;
  SwapExceptionState(previous.exceptions, next.exceptions);
  fiber::StartSwitch(departure == Departure::kForGood ? nullptr : &previous.sanitizerFakeStack,
                     next.sanitizerStackBottom, next.sanitizerStackSize);
  SwitchContext(previous.context, next.context);
  CompleteSwitch();
}

void Reschedule(std::uint32_t now) {
  ThreadManager& manager = Manager();
  if (!manager.initialised || manager.choosing) return;
  Choice choice{};
  {
    ChoosingScope choosing;
    // What other Windows threads left for the main thread (a sound's end, a
    // finished buffer) runs at every sleep and wait, not only once no thread
    // can run: a thread that keeps busy would hold it back, and with it
    // whoever waits for it. It runs inside the choice, as where nothing can
    // run: a call that sleeps or waits never switches away mid-queue.
    RunPostedDeferredCalls();
    choice = ChooseNextThread(now, false);
  }
  if (choice.newSlice) StartSlice(*choice.thread, choice.now);
  SwitchTo(*choice.thread, Departure::kReturning);
}

void LeaveEndedThread() {
  Choice choice{};
  {
    ChoosingScope choosing;
    choice = ChooseNextThread(osGetTime(), true);
  }
  StartSlice(*choice.thread, choice.now);
  SwitchTo(*choice.thread, Departure::kForGood);
  std::abort();  // nothing switches back to an ended thread
}

OsErr AwaitWaitResult(ThreadRecord& self, std::int32_t timeoutMs) {
  if (self.IsWaiting()) Reschedule(osGetTime());
  // Still waiting: the scheduler could not run (the wait was made from a
  // deferred call inside its choice), so the wait could never end.
  if (self.IsWaiting()) {
    self.waitingFor->RemoveWaiter(self, timeoutMs < 0 ? kThreadErrDeadlock : kThreadErrTimedOut);
  }
  return self.waitResult;
}

void ThreadStart(void* thread) {
  CompleteSwitch();
  auto& self = *static_cast<ThreadRecord*>(thread);
  // An exception must not unwind past this frame into the switch code: it
  // ends the thread quietly.
  try {
    if (self.entry != nullptr) self.entry(self.parameter);
  } catch (...) {
  }
  self.SetState(ThreadRecord::kEnded);
  LeaveEndedThread();
}

}  // namespace vorlak::threads
