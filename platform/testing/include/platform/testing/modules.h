// Test interface: modules.
#pragma once

#include <string>

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// Makes LoadLibraryA find a module of this name (without ".DLL", any case)
// whose export exportName is procedure: a test stands code compiled into it
// in for a shared object that other modules look up by name. Further calls
// add exports to the same module.
void StandInModule(const std::string& name, const std::string& exportName, void* procedure);

#pragma GCC visibility pop
}  // namespace platform::test_hooks
