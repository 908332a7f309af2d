// A recursive mutex owned by one cooperative thread at a time.
#pragma once

#include <cstdint>

#include "os/threads/sync_object.h"

class OsMutex;

namespace vorlak::threads {

struct HeldMutexHook {
  static ListHook<OsMutex>& Hook(OsMutex& mutex);
};

}  // namespace vorlak::threads

class OsMutex final : public SyncObject {
 public:
  static constexpr std::uint32_t kKindTag = vorlak::MakeTag("MUTX");
  static constexpr std::uint16_t kFree = kSignalled;
  static constexpr std::uint16_t kHeld = 0;
  static constexpr std::uint16_t kMaxRecursion = 0xFFFF;

  OsMutex() : SyncObject(kKindTag, kFree) {}

  // A held mutex first leaves its owner's list.
  void Destroy() override;
  OsThread* GetOwner() const override { return owner_; }
  // kHeld takes one level for the running thread; kFree gives one back.
  void SetState(std::uint16_t state) override;
  OsErr Wait(OsThread& thread, std::int32_t timeoutMs) override;
  void Grant(OsThread& thread) override;
  bool IsBusyFor(const OsThread& thread) const override { return owner_ != nullptr && owner_ != &thread; }

  // For an owner that ends: every level at once.
  void ReleaseAll();

  vorlak::threads::ListHook<OsMutex> heldHook;

 private:
  void SetOwner(OsThread& thread);
  void ClearOwner();
  // Whether owner, or a thread its wait leads to, waits for what `thread` owns.
  bool WaitsFor(const OsThread& thread) const;

  std::uint16_t count_ = 0;
  OsThread* owner_ = nullptr;
};

inline vorlak::threads::ListHook<OsMutex>& vorlak::threads::HeldMutexHook::Hook(OsMutex& mutex) {
  return mutex.heldHook;
}
