// The OS manager's small fixed-block allocator.
#include <atomic>
#include <cstdint>

#include "os/threads/os_threads.h"

namespace {

// The latest alloc or free result from any Windows thread; relaxed order is enough, as it orders
// no other memory.
std::atomic<OsErr> localAllocError{0};

OsErr SetLocalAllocError(OsErr code) {
  localAllocError.store(code, std::memory_order_relaxed);
  return code;
}

}  // namespace

// Zero returns null with error 0, and the 16-bit size caps a block at 0xFFFF bytes.
void* osLocalAlloc(std::uint16_t size) {
  if (size == 0) {
    SetLocalAllocError(0);
    return nullptr;
  }
  void* block = LocalAlloc(LMEM_FIXED, size);
  SetLocalAllocError(block != nullptr ? 0 : kLocalAllocErrFailed);
  return block;
}

OsErr osLocalFree(void* block) {
  // Null and pointers that are not 4-byte aligned are refused before LocalFree sees them.
  if (block == nullptr || (reinterpret_cast<std::uintptr_t>(block) & 3) != 0) {
    return SetLocalAllocError(kLocalAllocErrBadBlock);
  }
  LocalFree(block);
  return SetLocalAllocError(0);
}

OsErr osGetLocalAllocError() { return localAllocError.load(std::memory_order_relaxed); }
