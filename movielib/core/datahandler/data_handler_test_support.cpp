#include "datahandler/data_handler_test_support.h"

#include <cstdlib>
#include <filesystem>

#include "api_entry.h"
#include "datahandler/handler_calls.h"
#include "own_binding.h"
#include "platform/testing/modules.h"

// The library's resource table, compiled into the tests from its own text.
extern "C" const std::uint8_t VelmorModuleResources[];
extern "C" const std::uint32_t VelmorModuleResourcesSize;

namespace cincore::test_support {
namespace {

// Ignores the first argument and forwards every selector to the library compiled into the test.
std::int32_t StandInEntry(std::uint16_t, std::int16_t selector, void* args) { return CoreEntry(selector, args); }

}  // namespace

void DataHandlerWorld::SetUp() {
  CoreWorld::SetUp();
  // Only the world's folders are searched for components.
  if (const char* path = std::getenv("PATH")) {
    // Remembers whether PATH was set, so TearDown restores it only in that case.
    hadPath_ = true;
    savedPath_ = path;
  }
  setenv("PATH", "", 1);
  platform::test_hooks::StandInModule("CINCORE", "_EntryPoint", reinterpret_cast<void*>(&StandInEntry));
  // The library's resources, compiled into the tests, as its module's.
  platform::test_hooks::StandInModule("CINCORE", "VelmorModuleResources",
                                      const_cast<std::uint8_t*>(VelmorModuleResources));
  platform::test_hooks::StandInModule("CINCORE", "VelmorModuleResourcesSize",
                                      const_cast<std::uint32_t*>(&VelmorModuleResourcesSize));
  standIn_ = LoadLibraryA("CINCORE");
  ASSERT_NE(standIn_, nullptr);

  for (const std::string& file : Components()) {
    // Each file keeps its own name under C:\app, overwriting whatever an earlier test left there.
    std::filesystem::copy_file(file, Host("c/app/" + std::filesystem::path(file).filename().string()),
                               std::filesystem::copy_options::overwrite_existing);
  }
  BeforeRegistryStarts();
  ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  // Once the library has been entered, the registry module must already be loaded.
  const HMODULE registry = GetModuleHandleA("CINREG");
  ASSERT_NE(registry, nullptr);
  auto initialize = reinterpret_cast<CinInitializeProc>(GetProcAddress(registry, "_CMgrInitialize"));
  terminate_ = reinterpret_cast<CinTerminateProc>(GetProcAddress(registry, "_CMgrTerminate"));
  ASSERT_TRUE(initialize != nullptr && terminate_ != nullptr);
  ASSERT_EQ(initialize(), CIN_STARTED);
}

void DataHandlerWorld::TearDown() {
  // The registry is terminated first, while the library it calls back into is still loaded.
  if (terminate_ != nullptr) terminate_();
  CoreWorld::TearDown();
  if (standIn_ != nullptr) FreeLibrary(standIn_);
  if (hadPath_) setenv("PATH", savedPath_.c_str(), 1);
}

std::int32_t DataHandlerWorld::Registry(std::int16_t selector, void* args) {
  return CallRegistry(kCinRegistry, selector, args);
}

std::int32_t DataHandlerWorld::OpenCount(std::uint32_t component) {
  CinComponentRef args{component};
  return Registry(kCMgrGetOpenCount, &args);
}

// Searching from 0 gives the first component with subtype 'file'.
ComponentId DataHandlerWorld::FileHandler() { return data_handler::FindNext(0, CIN_FOUR_CC('f', 'i', 'l', 'e')); }

std::string DataHandlerWorld::Fixture(const std::string& name) {
  return std::string(DATA_HANDLER_FIXTURE_DIR) + "/" + name + ".CVC";
}

DataHandlerFixtureEvents* DataHandlerWorld::EventsOf(const std::string& name) {
  // Looks the fixture up by the C:\app path it was loaded from; null until the registry has loaded
  // it.
  const HMODULE module = GetModuleHandleA(("C:\\app\\" + name + ".CVC").c_str());
  if (module == nullptr) return nullptr;
  auto events = reinterpret_cast<DataHandlerFixtureEventsProc>(GetProcAddress(module, "FixtureDataHandlerEvents"));
  return events != nullptr ? events() : nullptr;
}

std::string Numbered(std::size_t length) {
  std::string bytes(length, '\0');
  // For example, length 253 gives bytes 0 to 250, then 0, 1.
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(i % 251);
  return bytes;
}

}  // namespace cincore::test_support
