// Test interface: the system facts the layer reports.
#pragma once

#include <cstdint>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// What GetVersion reports (0 restores NT 4.0), to exercise older systems.
void SetReportedVersion(std::uint32_t versionWord);
// While on, VirtualLock refuses every range (ERROR_WORKING_SET_QUOTA), as
// a system short of lockable memory does.
void RefusePageLocks(bool refuse);

#pragma GCC visibility pop
}  // namespace platform::test_hooks
