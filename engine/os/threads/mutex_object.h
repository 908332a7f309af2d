// A recursive mutex owned by one cooperative thread at a time, with its
// place in the lock order. The mutexes a cooperative thread holds are its
// record for the order's checks: the Windows thread's own record cannot
// tell the cooperative threads that share it apart.
#pragma once

#include <cstdint>

#include "os/threads/os_threads.h"
#include "platform/lock_order.h"
#include "os/threads/sync_object.h"

namespace vorlak::threads {

class MutexRecord;

struct HeldMutexHook {
  static ListHook<MutexRecord>& Hook(MutexRecord& mutex);
};

class MutexRecord final : public SyncObject {
 public:
  using Handle = OsMutex;
  static constexpr std::uint32_t kKindTag = vorlak::MakeTag("MUTX");
  static constexpr std::uint16_t kFree = kSignalled;
  static constexpr std::uint16_t kHeld = 0;
  static constexpr std::uint16_t kMaxRecursion = 0xFFFF;

  explicit MutexRecord(platform::LockRank rank) : SyncObject(kKindTag, kFree), rank_(rank) {}

  // A held mutex first leaves its owner's list.
  void Destroy() override;
  ThreadRecord* GetOwner() const override { return owner_; }
  // kHeld takes one level for the running thread; kFree gives one back.
  void SetState(std::uint16_t state) override;
  OsErr Wait(ThreadRecord& thread, std::int32_t timeoutMs) override;
  void Grant(ThreadRecord& thread) override;
  bool IsBusyFor(const ThreadRecord& thread) const override { return owner_ != nullptr && owner_ != &thread; }

  // For an owner that ends: every level at once.
  void ReleaseAll();
  // Before `thread` waits for this mutex (not merely tries it): stops the
  // program when the thread holds a mutex that does not come before this
  // one in the lock order, or its Windows thread holds any lock.
  void CheckOrderFor(const ThreadRecord& thread) const;

  ListHook<MutexRecord> heldHook;

 private:
  void SetOwner(ThreadRecord& thread);
  void ClearOwner();
  // Whether owner, or a thread its wait leads to, waits for what `thread` owns.
  bool WaitsFor(const ThreadRecord& thread) const;

  std::uint16_t count_ = 0;
  ThreadRecord* owner_ = nullptr;
  platform::LockRank rank_;
};

inline ListHook<MutexRecord>& HeldMutexHook::Hook(MutexRecord& mutex) {
  return mutex.heldHook;
}

}  // namespace vorlak::threads
