// For tests only: makes block allocations run short on purpose.
#pragma once

#include <cstddef>
#include <optional>

namespace vorlak::mem::test_hooks {

// From now on the manager's blocks may take at most this many more bytes
// (bytes freed give room back); nullopt lifts the budget.
void SetAllocationBudget(std::optional<std::size_t> bytes);

}  // namespace vorlak::mem::test_hooks
