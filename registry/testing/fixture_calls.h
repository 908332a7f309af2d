// What the tests' fixture components answer, shared by the fixture source
// and the tests that call it.
#pragma once

#include <cstdint>

#include "cinreg/component_abi.h"

namespace cinreg::test_support {

// Component selectors of the fixtures.
enum FixtureSelector : std::int16_t {
  kFixtureAdd = 0,     // FixtureAddArgs: a + b
  kFixtureTarget = 1,  // FixtureTargetArgs: the target the registry handed over
  kFixtureWhoAmI = 2,  // CinInstanceArgs: the instance its per-instance record names
  kFixtureThrow = 3,   // throws
};

struct FixtureAddArgs {
  ComponentInstance instance;
  std::int32_t a;
  std::int32_t b;
};

struct FixtureTargetArgs {
  ComponentInstance instance;
  std::uintptr_t target;  // out
};

// What happened in one fixture file since it was loaded; the export
// `FixtureEventCounts` answers its address.
struct FixtureEvents {
  int opens;
  int closes;
  int coreEntriesReceived;  // non-null core entries
  int registryEntriesReceived;
  int identifications;
  std::uintptr_t lastCanDoTarget;  // what the registry handed the last can-do call
};
using FixtureEventsProc = FixtureEvents* (*)();

}  // namespace cinreg::test_support
