#include "os/threads/thread_object.h"

#include "os/threads/scheduler.h"
#include "os/threads/thread_manager.h"

namespace vorlak::threads {

ThreadRecord::ThreadRecord(OsThreadEntry entry, void* parameter, std::uint16_t priority, std::unique_ptr<ThreadStack> stack)
    : SyncObject(kKindTag, kAlive), priority(priority), entry(entry), parameter(parameter), stack_(std::move(stack)) {
  if (stack_ != nullptr) {
    PrepareContext(context, stack_->Bottom(), stack_->Size(), &ThreadStart, this);
    sanitizerStackBottom = stack_->Bottom();
    sanitizerStackSize = stack_->Size();
  }
}

void ThreadRecord::Destroy() {
  End();
  stack_.reset();
  SyncObject::Destroy();
}

void ThreadRecord::SetState(std::uint16_t state) {
  if (state == kEnded) {
    End();
    return;
  }
  state_ = kAlive;
  if (!Manager().ring.Contains(*this)) JoinRing(*this);
}

void ThreadRecord::End() {
  if (Ended()) return;
  LeaveRing(*this);
  while (MutexRecord* mutex = heldMutexes.Front()) mutex->ReleaseAll();
  if (waitingFor != nullptr) waitingFor->RemoveWaiter(*this, 0);
  // Ended while away inside an idle task's call: that call never returns.
  osAbandonIdlePass(idlePass);
  wakeMs.reset();
  sliceEndMs.reset();
  // Threads waiting for this one's end go on.
  SyncObject::SetState(kEnded);
}

OsErr ThreadRecord::Wait(ThreadRecord& thread, std::int32_t timeoutMs) {
  if (!Ended()) {
    // Waiting for one's own end without a limit would never return.
    if (&thread == this && timeoutMs < 0) return kThreadErrDeadlock;
    if (Manager().noSwitchCount > 0) return NeverEnds(timeoutMs);
  }
  return SyncObject::Wait(thread, timeoutMs);
}

}  // namespace vorlak::threads
