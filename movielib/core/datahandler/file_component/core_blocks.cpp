/*
 * Reaches the library's block calls through an entry pointer that the registry hands over.
 * BlockLock locks a block for a scope only when the caller had not already locked it, and reads
 * its address and size. TextOfBlock and NewBlockWithText build on BlockLock to read a
 * NUL-terminated path from a block, or to make a block holding one.
 */
#include "core_blocks.h"

#include <atomic>
#include <cstring>

namespace file_component {
namespace {

// Read and written atomically, so each call sees either the old entry or the new one as a whole.
std::atomic<CinEntryProc> gCore{nullptr};

std::int32_t Core(std::int16_t selector, void* args) {
  const CinEntryProc entry = gCore.load();
  // With no entry, every call answers 0, which reads as no block: size 0, handle 0.
  return entry != nullptr ? entry(0, selector, args) : 0;
}

// Locks the block for a scope, leaving a lock the caller held in place.
class BlockLock {
 public:
  explicit BlockLock(BlockHandle block) : block_(block) {
    CinBlockArgs args{block};
    // Every block selector clears the table's error first and leaves its own.
    heldBefore_ = (Core(kCoreGetBlockHandleFlags, &args) & CIN_BLOCK_LOCKED) != 0;
    // An error after the flags query means the handle is no live block, so the lock is left not
    // locked and its size 0.
    if (Core(kCoreGetBlockHandleError, nullptr) != 0) return;
    if (!heldBefore_) Core(kCoreLockBlockHandle, &args);
    CinBlockPointerArgs pointer{block, nullptr};
    Core(kCoreGetBlockHandlePointer, &pointer);
    address_ = static_cast<char*>(pointer.pointer);
    size_ = static_cast<std::uint32_t>(Core(kCoreGetBlockHandleSize, &args));
    locked_ = true;
  }
  ~BlockLock() {
    // Unlocks only a lock this object took itself.
    if (!locked_ || heldBefore_) return;
    CinBlockArgs args{block_};
    Core(kCoreUnlockBlockHandle, &args);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  char* address() const { return address_; }
  // A null pointer counts as an empty block, whatever size was read.
  std::uint32_t size() const { return address_ != nullptr ? size_ : 0; }

 private:
  BlockHandle block_;
  bool heldBefore_ = false;
  bool locked_ = false;
  char* address_ = nullptr;
  std::uint32_t size_ = 0;
};

}  // namespace

void SetCoreEntry(CinEntryProc entry) { gCore = entry; }

std::optional<std::string> TextOfBlock(BlockHandle block) {
  if (block == 0) return std::nullopt;
  BlockLock lock(block);
  if (lock.size() == 0) return std::nullopt;
  // For example, a 6-byte block holding "abc", NUL, "xy" gives "abc".
  const void* end = std::memchr(lock.address(), '\0', lock.size());
  if (end == nullptr) return std::nullopt;
  return std::string(lock.address(), static_cast<std::size_t>(static_cast<const char*>(end) - lock.address()));
}

BlockHandle NewBlockWithText(const std::string& text) {
  // Keeps size + 1 within 32 bits; for a text of UINT32_MAX bytes, the + 1 would wrap to 0.
  if (text.size() >= UINT32_MAX) return 0;
  CinNewBlockArgs make{static_cast<std::uint32_t>(text.size() + 1)};
  const auto block = static_cast<BlockHandle>(Core(kCoreNewBlockHandle, &make));
  if (block == 0) return 0;
  {
    BlockLock lock(block);
    // A block of any other size is disposed, and 0 is returned.
    if (lock.size() == text.size() + 1) {
      std::memcpy(lock.address(), text.c_str(), text.size() + 1);
      return block;
    }
  }
  CinBlockArgs dispose{block};
  Core(kCoreDisposeBlockHandle, &dispose);
  return 0;
}

}  // namespace file_component
