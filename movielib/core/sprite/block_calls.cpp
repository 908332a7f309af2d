/*
 * Sends the handle calls either to a table a test installed or to BindingCalls, which passes each
 * call to CallCore with a selector and an argument struct. CurrentBlockCalls reads the atomic
 * pointer on every call, so an install takes effect from the next call on. BlockAccess gives
 * scoped access to a block: it locks the block only when it was not locked already, records that,
 * and unlocks on destruction only in that case.
 */
#include "sprite/block_calls.h"

#include <atomic>

#include "own_binding.h"

namespace cincore {
namespace {

class BindingCalls final : public BlockCalls {
 public:
  BlockHandle New(std::uint32_t size) override {
    CinNewBlockArgs args{size};
    return static_cast<BlockHandle>(CallCore(kCoreNewBlockHandle, &args));
  }
  // The address comes back in the argument struct, and CallCore's own result is ignored.
  void* Pointer(BlockHandle handle) override {
    CinBlockPointerArgs args{handle, nullptr};
    CallCore(kCoreGetBlockHandlePointer, &args);
    return args.pointer;
  }
  void Lock(BlockHandle handle) override { Simple(kCoreLockBlockHandle, handle); }
  void Unlock(BlockHandle handle) override { Simple(kCoreUnlockBlockHandle, handle); }
  std::uint32_t Size(BlockHandle handle) override {
    return static_cast<std::uint32_t>(Simple(kCoreGetBlockHandleSize, handle));
  }
  std::int32_t Error() override { return CallCore(kCoreGetBlockHandleError, nullptr); }
  void SetSize(BlockHandle handle, std::uint32_t size) override {
    CinBlockSizeArgs args{handle, size};
    CallCore(kCoreSetBlockHandleSize, &args);
  }
  void Dispose(BlockHandle handle) override { Simple(kCoreDisposeBlockHandle, handle); }
  std::uint8_t Flags(BlockHandle handle) override {
    return static_cast<std::uint8_t>(Simple(kCoreGetBlockHandleFlags, handle));
  }
  void SetFlags(BlockHandle handle, std::uint8_t flags) override {
    CinBlockFlagsArgs args{handle, flags};
    CallCore(kCoreSetBlockHandleFlags, &args);
  }

 private:
  // For selectors that take only a handle; CallCore's result carries the size or flags where there
  // is one.
  static std::int32_t Simple(std::int16_t selector, BlockHandle handle) {
    CinBlockArgs args{handle};
    return CallCore(selector, &args);
  }
};

// A function-local static, built on first use and shared by all callers.
BindingCalls& Binding() {
  static BindingCalls calls;
  return calls;
}

std::atomic<BlockCalls*> installed{nullptr};

}  // namespace

BlockCalls& CurrentBlockCalls() {
  BlockCalls* calls = installed.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : Binding();
}

BlockCalls* InstallBlockCalls(BlockCalls* calls) { return installed.exchange(calls, std::memory_order_acq_rel); }

BlockAccess::BlockAccess(BlockHandle handle) : handle_(handle) {
  if (handle == 0) return;
  BlockCalls& calls = CurrentBlockCalls();
  if (!calls.IsLocked(handle)) {
    calls.Lock(handle);
    // When the lock did not take, bytes_ stays null, so ok() is false and the destructor unlocks
    // nothing.
    if (!calls.IsLocked(handle)) return;
    lockedHere_ = true;
  }
  bytes_ = static_cast<std::uint8_t*>(calls.Pointer(handle));
  // The size stays 0 when no address came back, so callers never see a size without bytes.
  size_ = bytes_ != nullptr ? calls.Size(handle) : 0;
}

BlockAccess::~BlockAccess() {
  if (lockedHere_) CurrentBlockCalls().Unlock(handle_);
}

}  // namespace cincore
