// What the manager does when a global block cannot be had: purge, retry,
// and finally ask the client's failure hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "mem/mem.h"

namespace vorlak::mem {

struct Allocation {
  HGLOBAL block;
  MemErr error;  // 0 with a block
};

using AllocationAttempt = std::function<HGLOBAL()>;

// Asks the failure hook about a failure with `code`: 0 when it asks for
// another try; otherwise the error the call reports: `code` when there is
// no hook or it declines, kErrCallbackRaised when it raises.
MemErr AskFailureHook(std::uint32_t bytes, MemErr code);

// For a block of dataSize bytes of data: between attempts, purges the
// shortfall while purging frees anything, then asks the failure hook.
Allocation AllocateBlock(std::uint32_t dataSize, const AllocationAttempt& attempt);

// For growing the table by growthBytes: between attempts, purges that many
// bytes while purging frees anything, then asks the failure hook.
Allocation AllocateTable(std::size_t growthBytes, const AllocationAttempt& attempt);

}  // namespace vorlak::mem
