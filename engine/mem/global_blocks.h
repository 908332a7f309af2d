// The Windows global blocks behind handles, pointer blocks and the table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/kernel.h"

namespace vorlak::mem {

// GlobalAlloc and GlobalReAlloc (allowed to move), within the test budget.
HGLOBAL AllocGlobalBlock(UINT flags, std::size_t bytes);
HGLOBAL ResizeGlobalBlock(HGLOBAL block, std::size_t bytes);
// Clears the block's tag, so a stale data pointer fails its check while the
// memory is not reused, and frees the block.
void FreeTaggedBlock(HGLOBAL block);

// The bytes a block request may still take: the free virtual memory, or
// less under a test budget.
std::size_t AvailableBlockSpace();

// Holds a Windows lock on a block for a scope.
class ScopedBlockLock {
 public:
  explicit ScopedBlockLock(HGLOBAL block) : block_(block), address_(static_cast<std::byte*>(GlobalLock(block))) {}
  ~ScopedBlockLock() { GlobalUnlock(block_); }
  ScopedBlockLock(const ScopedBlockLock&) = delete;
  ScopedBlockLock& operator=(const ScopedBlockLock&) = delete;
  std::byte* address() const { return address_; }

 private:
  HGLOBAL block_;
  std::byte* address_;
};

// The block's current address without changing its lock count. Blocks
// move only when resized, so it stays valid until then.
std::byte* CurrentAddress(HGLOBAL block);

}  // namespace vorlak::mem
