// A block of the calling client's table locked for a scope. A block that
// was locked already stays locked afterwards: the scope only borrows it.
#pragma once

#include <cstdint>

#include "cincore/core_calls.h"

namespace cincore {

class LockedBlock {
 public:
  explicit LockedBlock(BlockHandle handle);
  ~LockedBlock();
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;

  // Null for a handle that is no live block of the caller, or one of size 0.
  void* address() const { return address_; }
  std::uint32_t size() const { return size_; }

 private:
  BlockHandle handle_;
  bool lockedHere_ = false;
  void* address_ = nullptr;
  std::uint32_t size_ = 0;
};

// A new block of the caller's table holding the text and its NUL (zeroed
// first); 0 when it cannot be had.
BlockHandle NewBlockWithText(const char* text);
void DisposeBlock(BlockHandle handle);

}  // namespace cincore
