#include "os/threads/mutex_object.h"

#include "os/threads/thread_manager.h"
#include "os/threads/thread_object.h"

namespace vorlak::threads {

void MutexRecord::Destroy() {
  if (owner_ != nullptr) ClearOwner();
  count_ = 0;
  SyncObject::Destroy();
}

void MutexRecord::SetState(std::uint16_t state) {
  if (state == kHeld) {
    Grant(*Manager().running);
    return;
  }
  if (owner_ == nullptr) return;
  if (--count_ > 0) return;
  ClearOwner();
  state_ = kFree;
  GrantWaiters();
}

OsErr MutexRecord::Wait(ThreadRecord& thread, std::int32_t timeoutMs) {
  if (owner_ == &thread && count_ == kMaxRecursion) return kThreadErrCount;
  if (IsBusyFor(thread)) {
    if (Manager().noSwitchCount > 0 || WaitsFor(thread)) return NeverEnds(timeoutMs);
    if (InSendMessage() != FALSE) return kThreadErrMainThreadOrSentMessage;
  }
  return SyncObject::Wait(thread, timeoutMs);
}

void MutexRecord::Grant(ThreadRecord& thread) {
  SyncObject::Grant(thread);
  if (owner_ == nullptr) {
    SetOwner(thread);
    count_ = 1;
    state_ = kHeld;
  } else {
    ++count_;
  }
}

void MutexRecord::ReleaseAll() {
  if (owner_ == nullptr) return;
  count_ = 1;
  SetState(kFree);
}

void MutexRecord::SetOwner(ThreadRecord& thread) {
  owner_ = &thread;
  thread.heldMutexes.PushBack(*this);
}

void MutexRecord::ClearOwner() {
  owner_->heldMutexes.Remove(*this);
  owner_ = nullptr;
}

namespace {

// Locks a client takes in an order of its own: the thread manager's refusal
// of a wait that closes a cycle (352) keeps them from deadlocking one
// another, so they are not checked against one another.
bool InClientsOrder(platform::LockRank rank) {
  return rank == platform::LockRank::kClientMutexes || rank == platform::LockRank::kEngineFile;
}

}  // namespace

void MutexRecord::CheckOrderFor(const ThreadRecord& thread) const {
  if (!platform::LockOrderChecked() || owner_ == &thread) return;
  // Waiting may switch to another cooperative thread of this Windows thread.
  platformLockOrderTaking(this, static_cast<int>(rank_), 1, 0);
  for (const MutexRecord* held = thread.heldMutexes.Front(); held != nullptr; held = held->heldHook.next) {
    if (InClientsOrder(rank_) && InClientsOrder(held->rank_)) continue;
    platformLockOrderTakingWhileHolding(static_cast<int>(rank_), static_cast<int>(held->rank_));
  }
}

bool MutexRecord::WaitsFor(const ThreadRecord& thread) const {
  // Follows owner -> the object it waits for -> that object's owner; a
  // chain that comes back to `thread` can never be untangled. Bounded by the
  // number of objects, so a cycle elsewhere cannot hold it.
  const ThreadRecord* owner = owner_;
  for (std::size_t steps = Manager().objects.Size(); owner != nullptr && steps > 0; --steps) {
    if (owner->waitingFor == nullptr) return false;
    owner = owner->waitingFor->GetOwner();
    if (owner == &thread) return true;
  }
  return false;
}

}  // namespace vorlak::threads
