// Recovery from failed allocations of blocks and of the handle table.
#include "mem/allocation_recovery.h"

#include "mem/block_header.h"
#include "mem/global_blocks.h"
#include "mem/mem_state.h"
#include "mem/purge.h"
#include "os/os_core.h"

namespace vorlak::mem {

namespace {

// Attempts until one succeeds; `makeRoom` frees memory between attempts
// and says whether another attempt is worth it.
Allocation Recover(const AllocationAttempt& attempt, const std::function<bool()>& makeRoom,
                   std::uint32_t hookBytes) {
  for (;;) {
    do {
      if (HGLOBAL block = attempt()) return {block, 0};
    } while (makeRoom());
    if (const MemErr error = AskFailureHook(hookBytes, kMemErrNoMemory)) return {nullptr, error};
  }
}

}  // namespace

MemErr AskFailureHook(std::uint32_t bytes, MemErr code) {
  MemState& state = State();
  if (state.failureHook == nullptr) return code;
  try {
    return state.failureHook(bytes, code) != 0 ? 0 : code;
  } catch (...) {
    ++state.hooksRaised;
    return kErrCallbackRaised;
  }
}

Allocation AllocateBlock(std::uint32_t dataSize, const AllocationAttempt& attempt) {
  const std::size_t needed = BlockBytes(dataSize);
  return Recover(
      attempt,
      [needed] {
        // When the space is there and the attempt failed anyway, retrying
        // unchanged could fail forever: purge the whole request instead.
        // Another attempt follows any purge that freed something, since the
        // shortfall is only an estimate (a resize needs less than its size).
        const std::size_t available = AvailableBlockSpace();
        const std::size_t shortfall = available >= needed ? needed : needed - available;
        return PurgeBytes(shortfall, 0) > 0;
      },
      dataSize);
}

Allocation AllocateTable(std::size_t growthBytes, const AllocationAttempt& attempt) {
  return Recover(
      attempt, [growthBytes] { return PurgeBytes(growthBytes, 0) > 0; }, static_cast<std::uint32_t>(growthBytes));
}

}  // namespace vorlak::mem
