// Ownership and locking of the layer's global memory blocks, one object per
// acquire/release pair.
#pragma once

#include <cstddef>

#include "win/kernel.h"

namespace movielib::core {

// Locks a global block for the object's life; empty when the handle names
// no block.
class LockedGlobal {
 public:
  explicit LockedGlobal(HGLOBAL block) : block_(block), address_(block != nullptr ? GlobalLock(block) : nullptr) {}
  ~LockedGlobal() {
    if (address_ != nullptr) GlobalUnlock(block_);
  }
  LockedGlobal(const LockedGlobal&) = delete;
  LockedGlobal& operator=(const LockedGlobal&) = delete;

  explicit operator bool() const { return address_ != nullptr; }
  void* Address() const { return address_; }
  std::size_t Size() const { return address_ != nullptr ? GlobalSize(block_) : 0; }

 private:
  HGLOBAL block_;
  void* address_;
};

// Frees a global block when the object ends.
class OwnedGlobal {
 public:
  explicit OwnedGlobal(HGLOBAL block) : block_(block) {}
  ~OwnedGlobal() {
    if (block_ != nullptr) GlobalFree(block_);
  }
  OwnedGlobal(const OwnedGlobal&) = delete;
  OwnedGlobal& operator=(const OwnedGlobal&) = delete;

  HGLOBAL Get() const { return block_; }
  HGLOBAL Release() {
    HGLOBAL block = block_;
    block_ = nullptr;
    return block;
  }

 private:
  HGLOBAL block_;
};

}  // namespace movielib::core
