// A world for the data-handler tests: the library compiled into the test
// stands in for CINCORE (components reach it through the registry as they
// would reach the shared object), the registry is the real CINREG, started
// for the test's thread, and the file data handler lies in the program's
// folder C:\app, where the registry finds it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cincore/data_handler_calls.h"
#include "cinreg/registry_calls.h"
#include "core_test_support.h"
#include "fixture_events.h"
#include "win/kernel.h"

namespace cincore::test_support {

class DataHandlerWorld : public CoreWorld {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The component files placed in C:\app before the registry starts (host
  // paths of built files): the file data handler unless a test says else.
  virtual std::vector<std::string> Components() const { return {CINFILE_COMPONENT}; }
  // Runs once the components are placed, before the library and the
  // registry start.
  virtual void BeforeRegistryStarts() {}
  // A fixture data handler's file, by name ("DhWorks").
  static std::string Fixture(const std::string& name);
  // The events of a placed fixture, once the registry loaded it (null before).
  static DataHandlerFixtureEvents* EventsOf(const std::string& name);

  // The registry's calls, as the library makes them.
  static std::int32_t Registry(std::int16_t selector, void* args);
  static std::int32_t OpenCount(std::uint32_t component);
  // The file data handler's component id.
  static ComponentId FileHandler();

 private:
  HMODULE standIn_ = nullptr;
  CinTerminateProc terminate_ = nullptr;
  std::string savedPath_;
  bool hadPath_ = false;
};

// Bytes 0, 1, 2 ... (mod 251) of the length: a file whose every offset is
// told apart from its neighbours.
std::string Numbered(std::size_t length);

}  // namespace cincore::test_support
