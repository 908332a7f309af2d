// The test programs' entry: every test runs headless, under SDL's dummy
// video and audio drivers, whether CTest or a developer starts the program.
// A value already set in the environment wins, so a test run can still be
// pointed at a real display on purpose.
//
// Each test program also gets per-user folders of its own, removed at exit:
// the runtime folder (programs of the layer find each other's windows
// there), and the data and config folders (the per-user overlay of
// program-folder files and the Windows directory live there). CTest runs
// many test programs at once: tests side by side (or a game started
// meanwhile) must never see each other's windows, nor read a settings file
// another test wrote into a shared overlay; nor do tests touch the
// developer's own files.
//
// The session's end (SIGTERM, SIGHUP) is met as by a program started from a
// terminal: a runner that ignores hangups (nohup) would leave the layer deaf
// to the ones the tests raise.
//
// A death test's child of the "threadsafe" style runs the test program anew
// from its start and ends without the exit handlers: folders of its own
// beside the parent's would stay behind. It makes them inside the parent's
// (named by VELMOR_TEST_FOLDERS), which go with the parent's at its exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string gUserFolders;
pid_t gOwner = 0;

void RemoveUserFolders() {
  // Only the process that made them removes them (death tests fork).
  if (gUserFolders.empty() || getpid() != gOwner) return;
  std::error_code ignored;
  std::filesystem::remove_all(gUserFolders, ignored);
}

bool IsDeathTestChild(int argc, char** argv) {
  constexpr char kChildFlag[] = "--gtest_internal_run_death_test";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) == 0) return true;
  return false;
}

void UsePrivateUserFolders(bool deathTestChild) {
  const char* parent = deathTestChild ? std::getenv("VELMOR_TEST_FOLDERS") : nullptr;
  std::string folder =
      parent != nullptr && parent[0] == '/' ? std::string(parent) + "/child-XXXXXX" : "/tmp/velmor-test-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) return;
  gUserFolders = folder;
  gOwner = getpid();
  setenv("VELMOR_TEST_FOLDERS", folder.c_str(), 1);
  const std::filesystem::path root(folder);
  const std::filesystem::path runtime = root / "runtime";
  std::error_code ignored;
  std::filesystem::create_directory(runtime, ignored);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ignored);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  std::atexit(RemoveUserFolders);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// SDL opens the session bus when its video starts on a real display (the
// tests' own X server); libdbus keeps a block of that connection to the
// process's end without pointing to it.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
  for (const int signal : {SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
  UsePrivateUserFolders(IsDeathTestChild(argc, argv));
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMOR_HEADLESS", "1", 0);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
