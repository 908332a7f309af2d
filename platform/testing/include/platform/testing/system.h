// Test interface: the system facts the layer reports.
#pragma once

#include <cstdint>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// What GetVersion reports (0 restores NT 4.0), to exercise older systems.
void SetReportedVersion(std::uint32_t versionWord);

#pragma GCC visibility pop
}  // namespace platform::test_hooks
