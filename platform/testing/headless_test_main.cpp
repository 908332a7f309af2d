// The test programs' entry: every test runs headless, under SDL's dummy
// video and audio drivers, whether CTest or a developer starts the program.
// A value already set in the environment wins, so a test run can still be
// pointed at a real display on purpose.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Programs of the layer find each other's windows through a folder under
// the runtime folder; each test program gets a runtime folder of its own,
// so that tests running side by side (or a game started meanwhile) never
// see each other's windows. It goes at exit.
std::string gRuntimeFolder;

void RemoveRuntimeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(gRuntimeFolder, ignored);
}

void UsePrivateRuntimeFolder() {
  char folder[] = "/tmp/velmor-test-runtime-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  gRuntimeFolder = folder;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  std::atexit(RemoveRuntimeFolder);
}

}  // namespace

int main(int argc, char** argv) {
  UsePrivateRuntimeFolder();
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMOR_HEADLESS", "1", 0);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
