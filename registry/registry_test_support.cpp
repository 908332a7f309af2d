/*
 * Sets up and takes down a small Windows-like world for the registry's tests, and wraps the
 * registry calls they make. SetUp makes the C: folders under the temporary folder, points the
 * volume table and Windows folder hooks at them, makes C:\app current, and empties PATH after
 * saving it. TearDown empties the registry, puts its settings back, restores PATH and undoes the
 * hooks. Every helper reaches the registry through _EntryPoint with kCinRegistry.
 */
#include "registry_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "platform/testing/files.h"
#include "registry.h"
#include "win/kernel.h"

namespace cinreg::test_support {

// A null text gives 0, as Matching's default subtype does; any other text must have at least four
// characters.
FourCharCode Code(const char* text) { return text == nullptr ? 0 : CIN_FOUR_CC(text[0], text[1], text[2], text[3]); }

void RegistryWorld::SetUp() {
  for (const char* folder : {"c/app", "c/WINDOWS"}) std::filesystem::create_directories(Host(folder));
  WriteHost("volumes.ini", "[C]\nFolder=c\nLabel=SYSTEM\nKind=fixed\n");
  platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
  platform::test_hooks::UseWindowsFolder(Host("c/WINDOWS"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
  if (const char* path = std::getenv("PATH")) {
    hadPath_ = true;
    savedPath_ = path;
  }
  // With PATH empty, discovery has no host directories to walk; TearDown puts the saved value back
  // only when there was one.
  setenv("PATH", "", 1);
}

void RegistryWorld::TearDown() {
  // TerminateAll empties the registry compiled into the test, then debugging and the core module
  // name return to the defaults the class starts with, so the next test finds nothing left over.
  TheRegistry().TerminateAll();
  TheRegistry().SetDebugging(false);
  TheRegistry().SetCoreModuleName("CINCORE");
  // The shrinking fixture's identification reads this variable, so it must not outlive the test
  // that set it.
  unsetenv("VELMOR_FIXTURE_SHRUNK");
  if (hadPath_) setenv("PATH", savedPath_.c_str(), 1);
  platform::test_hooks::UseWindowsFolder("");
  platform::test_hooks::UseVolumeTable("");
}

std::string RegistryWorld::Fixture(const std::string& file) { return std::string(REGISTRY_FIXTURE_DIR) + "/" + file; }

std::string RegistryWorld::Place(const std::string& file, const std::string& folder, const std::string& as) const {
  std::filesystem::create_directories(Host(folder));
  const std::string target = Host(folder + "/" + (as.empty() ? file : as));
  // Overwriting lets a test place a file again over an earlier copy, for example to replace a file
  // already registered.
  std::filesystem::copy_file(Fixture(file), target, std::filesystem::copy_options::overwrite_existing);
  return target;
}

std::int32_t RegistryWorld::Entry(std::uint16_t interfaceCode, std::int16_t selector, void* args) {
  return _EntryPoint(interfaceCode, selector, args);
}

std::int32_t RegistryWorld::RegisterFile(const std::string& path, std::uint16_t flags) {
  CinRegisterFileArgs args{path.c_str(), flags};
  return Call(kCMgrRegisterFile, &args);
}

ComponentInstance RegistryWorld::Open(std::uint32_t component) {
  CinComponentRef args{component};
  return static_cast<ComponentInstance>(Call(kCMgrOpen, &args));
}

std::int32_t RegistryWorld::Close(ComponentInstance instance) {
  CinInstanceArgs args{instance};
  return Call(kCMgrCloseInstance, &args);
}

std::vector<ComponentId> RegistryWorld::Matching(const char* type, const char* subtype) {
  ComponentDescriptor pattern{};
  pattern.type = Code(type);
  pattern.subtype = Code(subtype);
  std::vector<ComponentId> ids;
  CinFindNextArgs args{0, &pattern};
  // FindNext is asked again after each id found, starting from 0, until it answers 0.
  while (const auto id = static_cast<ComponentId>(Call(kCMgrFindNext, &args))) {
    ids.push_back(id);
    args.after = id;
  }
  return ids;
}

std::string RegistryWorld::SubtypeOf(std::uint32_t component) {
  ComponentDescriptor description{};
  CinDescriptionArgs args{component, &description};
  if (Call(kCMgrGetDescription, &args) != 0) return "?";
  // The subtype's four bytes as they lie in memory; "?" when the description call fails.
  return std::string(reinterpret_cast<const char*>(&description.subtype), 4);
}

FixtureEvents* RegistryWorld::EventsOf(const std::string& hostPath) {
  // GetModuleHandleA only finds a module that is already loaded and loads none, so null here means
  // the file is not loaded.
  HMODULE module = GetModuleHandleA(hostPath.c_str());
  if (module == nullptr) return nullptr;
  auto events = reinterpret_cast<FixtureEventsProc>(GetProcAddress(module, "FixtureEventCounts"));
  return events != nullptr ? events() : nullptr;
}

}  // namespace cinreg::test_support
