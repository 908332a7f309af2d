// Global blocks of the memory manager, and the budget tests put on them.
#include "mem/global_blocks.h"

#include <algorithm>
#include <optional>

#include "mem/block_header.h"
#include "mem/mem_test_hooks.h"

namespace vorlak::mem {

namespace {

std::optional<std::size_t>& Budget() {
  static std::optional<std::size_t> budget;
  return budget;
}

// The bytes global blocks may still take under a test budget; empty means no limit.
bool WithinBudget(std::size_t oldBytes, std::size_t newBytes) {
  const auto& budget = Budget();
  // Shrinking or keeping the size always passes; growth passes when the increase fits what
  // remains, e.g. a budget of 1000 lets 4016 bytes grow to 5016 but not to 5017.
  return !budget || newBytes <= oldBytes || newBytes - oldBytes <= *budget;
}

void Charge(std::size_t oldBytes, std::size_t newBytes) {
  auto& budget = Budget();
  // Grown bytes come off and freed bytes go back; WithinBudget has already checked the growth, so
  // the unsigned sum does not wrap.
  if (budget) *budget = *budget + oldBytes - newBytes;
}

}  // namespace

HGLOBAL AllocGlobalBlock(UINT flags, std::size_t bytes) {
  if (!WithinBudget(0, bytes)) return nullptr;
  HGLOBAL block = GlobalAlloc(flags, bytes);
  // Only a successful GlobalAlloc is charged, so a failed one costs the budget nothing.
  if (block != nullptr) Charge(0, bytes);
  return block;
}

HGLOBAL ResizeGlobalBlock(HGLOBAL block, std::size_t bytes) {
  const std::size_t oldBytes = GlobalSize(block);
  if (!WithinBudget(oldBytes, bytes)) return nullptr;
  HGLOBAL resized = GlobalReAlloc(block, bytes, GMEM_MOVEABLE);
  if (resized != nullptr) Charge(oldBytes, bytes);
  return resized;
}

void FreeTaggedBlock(HGLOBAL block) {
  const std::size_t bytes = GlobalSize(block);
  // A block under kBlockPrefix bytes has no header to clear.
  if (bytes >= kBlockPrefix) {
    ScopedBlockLock lock(block);
    if (lock.address() != nullptr) WriteHeader(DataOf(lock.address()), BlockHeader{});
  }
  // GlobalFree returns null on success, and only then is the budget credited.
  if (GlobalFree(block) == nullptr) Charge(bytes, 0);
}

std::size_t AvailableBlockSpace() {
  MEMORYSTATUS status;
  GlobalMemoryStatus(&status);
  const std::size_t free = status.dwAvailVirtual;
  return Budget() ? std::min(free, *Budget()) : free;
}

// The temporary lock is released at the end of the statement, leaving the lock count as it was.
std::byte* CurrentAddress(HGLOBAL block) { return ScopedBlockLock(block).address(); }

}  // namespace vorlak::mem

namespace vorlak::mem::test_hooks {

void SetAllocationBudget(std::optional<std::size_t> bytes) { Budget() = bytes; }

}  // namespace vorlak::mem::test_hooks
