// A world for the registry's tests: drive C: on a temporary folder with the
// program's folder C:\app as the current directory and C:\WINDOWS as the
// Windows directory, an empty PATH, and the registry (the one compiled into
// the test) brought back to nothing after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cinreg/registry_calls.h"
#include "fixture_calls.h"
#include "platform/testing/temp_folder.h"

namespace cinreg::test_support {

class RegistryWorld : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A fixture component file as built, by its file name ("Alpha.CVC").
  static std::string Fixture(const std::string& file);
  // Copies a fixture into a folder of the world ("c/app"), under another
  // name when one is given; answers its host path.
  std::string Place(const std::string& file, const std::string& folder, const std::string& as = "") const;

 public:
  // Registry calls through the entry point, as every module makes them.
  static std::int32_t Call(std::int16_t selector, void* args = nullptr) { return Entry(kCinRegistry, selector, args); }
  static std::int32_t Entry(std::uint16_t interfaceCode, std::int16_t selector, void* args);
  static std::int32_t RegisterFile(const std::string& path, std::uint16_t flags = kCinForEveryone);
  static ComponentInstance Open(std::uint32_t component);
  static std::int32_t Close(ComponentInstance instance);
  // The ids of the components matching (type, subtype), in sorted order.
  static std::vector<ComponentId> Matching(const char* type, const char* subtype = nullptr);
  static ComponentId Find(const char* type, const char* subtype) {
    const std::vector<ComponentId> ids = Matching(type, subtype);
    return ids.empty() ? 0 : ids.front();
  }
  static std::string SubtypeOf(std::uint32_t component);
  // The events of a loaded fixture file, through its export (null when the
  // file is not loaded).
  static FixtureEvents* EventsOf(const std::string& hostPath);

 private:
  std::string savedPath_;
  bool hadPath_ = false;
};

FourCharCode Code(const char* text);

}  // namespace cinreg::test_support
