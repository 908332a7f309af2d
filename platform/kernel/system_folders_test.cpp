// The Windows and System directories, full paths and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/files_test_support.h"
#include "platform/testing/files.h"
#include "win/kernel.h"

namespace platform::kernel::test {
namespace {

// Fixture for the folder tests. TearDown hands "" back through the test hook before the file world
// is torn down, so a folder chosen by one test does not carry over into the next.
class SystemFolders : public FileWorld {
 protected:
  void TearDown() override {
    platform::test_hooks::UseWindowsFolder("");
    FileWorld::TearDown();
  }
};

TEST_F(SystemFolders, WindowsAndSystemAreMadeOnFirstUseAndNamedOnTheirDrive) {
  platform::test_hooks::UseWindowsFolder(Host("c/home/WINDOWS"));
  char path[MAX_PATH];
  // On success the call returns the length without the terminating zero, so the result is compared
  // with strlen of the expected drive path.
  ASSERT_EQ(GetWindowsDirectoryA(path, sizeof path), std::strlen("C:\\home\\WINDOWS"));
  EXPECT_STREQ(path, "C:\\home\\WINDOWS");
  ASSERT_GT(GetSystemDirectoryA(path, sizeof path), 0u);
  EXPECT_STREQ(path, "C:\\home\\WINDOWS\\SYSTEM32");
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/home/WINDOWS/SYSTEM32")));
  // Too small: the size needed, with its zero.
  EXPECT_EQ(GetWindowsDirectoryA(path, 5), std::strlen("C:\\home\\WINDOWS") + 1);
  // A null buffer with size 0 reports the size needed, the same as a buffer that is too small.
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), std::strlen("C:\\home\\WINDOWS") + 1);
}

TEST_F(SystemFolders, AFolderNoDriveHoldsFails) {
  // No folder can be made under /proc, so MakePrivateFolder fails and the remembered folder stays
  // "". CopyOutAsDrivePath then sets ERROR_PATH_NOT_FOUND and returns 0.
  platform::test_hooks::UseWindowsFolder("/proc/velmor-no-such/WINDOWS");
  char path[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// All relative names resolve against C:\app. Mixed separators, "." and ".." are folded, a trailing
// separator is kept with no file part, a rooted name without a drive takes the current drive, and
// wildcards pass through.
TEST_F(SystemFolders, FullPathsFoldAndKeepATrailingSeparator) {
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
  struct Case {
    const char* name;
    const char* full;
    const char* filePart;  // null: none
  } cases[] = {
      {"x.cvc", "C:\\app\\x.cvc", "x.cvc"},
      {"..\\lib/./Y.CVC", "C:\\lib\\Y.CVC", "Y.CVC"},
      {"R:\\deep\\..\\", "R:\\", nullptr},
      {"C:\\app\\folder\\", "C:\\app\\folder\\", nullptr},
      {"/usr/lib", "C:\\usr\\lib", "lib"},
      {"sub\\*.CVC", "C:\\app\\sub\\*.CVC", "*.CVC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char full[MAX_PATH];
    // filePart starts pointing into the buffer, so the test can tell when the call really sets it
    // to null.
    LPSTR filePart = full;
    ASSERT_EQ(GetFullPathNameA(c.name, sizeof full, full, &filePart), std::strlen(c.full));
    EXPECT_STREQ(full, c.full);
    if (c.filePart == nullptr) {
      EXPECT_EQ(filePart, nullptr);
    } else {
      EXPECT_STREQ(filePart, c.filePart);
    }
  }
  char tiny[4];
  // "C:\app\x.cvc" has 12 characters, so a 4-byte buffer gets back 13, the size needed with its
  // zero.
  EXPECT_EQ(GetFullPathNameA("x.cvc", sizeof tiny, tiny, nullptr), std::strlen("C:\\app\\x.cvc") + 1);
  EXPECT_EQ(GetFullPathNameA("", sizeof tiny, tiny, nullptr), 0u);
}

TEST(Environment, ReadsTheProcessEnvironment) {
  ASSERT_EQ(setenv("VELMOR_ENV_TEST", "/a:/b", 1), 0);
  char value[16];
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, sizeof value), 5u);
  EXPECT_STREQ(value, "/a:/b");
  // A 5-byte buffer cannot hold "/a:/b" and its zero, so the call returns 6, the size needed.
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, 5), 6u);
  unsetenv("VELMOR_ENV_TEST");
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, sizeof value), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel::test
