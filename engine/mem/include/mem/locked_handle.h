// A memory handle's block held in place for a scope.
#pragma once

#include <cstdint>

#include "mem/mem.h"

namespace vorlak::mem {

class LockedHandle {
 public:
  // data() is null when the block could not be locked (memGetError says why).
  explicit LockedHandle(MemHandle handle) : handle_(handle), data_(static_cast<std::uint8_t*>(memLock(handle))) {}
  ~LockedHandle() { Release(); }
  LockedHandle(const LockedHandle&) = delete;
  LockedHandle& operator=(const LockedHandle&) = delete;

  std::uint8_t* data() const { return data_; }
  // Lets the block move again before the scope ends.
  void Release() {
    if (data_ != nullptr) memUnlock(handle_);
    data_ = nullptr;
  }

 private:
  MemHandle handle_;
  std::uint8_t* data_;
};

}  // namespace vorlak::mem
