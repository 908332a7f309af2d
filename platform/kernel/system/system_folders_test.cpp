// The Windows and System directories, full paths and the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/files/files_test_support.h"
#include "platform/testing/files.h"
#include "win/kernel.h"

namespace platform::kernel::test {
namespace {

// Resets the Windows folder hook with an empty path after each test, before FileWorld's own
// teardown.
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
  // The answer is the length without the zero: 15 for "C:\home\WINDOWS".
  ASSERT_EQ(GetWindowsDirectoryA(path, sizeof path), std::strlen("C:\\home\\WINDOWS"));
  EXPECT_STREQ(path, "C:\\home\\WINDOWS");
  ASSERT_GT(GetSystemDirectoryA(path, sizeof path), 0u);
  EXPECT_STREQ(path, "C:\\home\\WINDOWS\\SYSTEM32");
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/home/WINDOWS/SYSTEM32")));
  // Too small: the size needed, with its zero.
  EXPECT_EQ(GetWindowsDirectoryA(path, 5), std::strlen("C:\\home\\WINDOWS") + 1);
  EXPECT_EQ(GetWindowsDirectoryA(nullptr, 0), std::strlen("C:\\home\\WINDOWS") + 1);
}

TEST_F(SystemFolders, TheWindowsFolderIsPrivateAndARealFolder) {
  // Another user must not be able to plant settings or component files.
  std::filesystem::create_directories(Host("c/open/WINDOWS"));
  // The folder starts open to everyone; after the call both it and SYSTEM32 must carry owner
  // permissions only (owner_all).
  std::filesystem::permissions(Host("c/open/WINDOWS"), std::filesystem::perms::all);
  platform::test_hooks::UseWindowsFolder(Host("c/open/WINDOWS"));
  char path[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(path, sizeof path), 0u);
  for (const char* folder : {"c/open/WINDOWS", "c/open/WINDOWS/SYSTEM32"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(std::filesystem::status(Host(folder)).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }

  // A link in place of the folder is refused, wherever it leads.
  std::filesystem::create_directories(Host("c/elsewhere"));
  // A link to a folder that exists still makes both calls fail with ERROR_PATH_NOT_FOUND, and
  // nothing is created at the link's target.
  std::filesystem::create_directory_symlink(Host("c/elsewhere"), Host("c/linked"));
  platform::test_hooks::UseWindowsFolder(Host("c/linked"));
  EXPECT_EQ(GetWindowsDirectoryA(path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetSystemDirectoryA(path, sizeof path), 0u);
  EXPECT_FALSE(std::filesystem::exists(Host("c/elsewhere/SYSTEM32")));
}

TEST_F(SystemFolders, TheFoldersAreMadeOnceNotAtEveryCall) {
  platform::test_hooks::UseWindowsFolder(Host("c/once/WINDOWS"));
  char first[MAX_PATH];
  char again[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryA(first, sizeof first), 0u);
  // Gone behind the layer's back: later calls answer from memory and make
  // nothing again (the profile calls ask at every call).
  std::filesystem::remove_all(Host("c/once"));
  ASSERT_GT(GetSystemDirectoryA(again, sizeof again), 0u);
  EXPECT_STREQ(again, first);
  EXPECT_FALSE(std::filesystem::exists(Host("c/once")));
  // Choosing the folder again starts afresh.
  platform::test_hooks::UseWindowsFolder(Host("c/once/WINDOWS"));
  ASSERT_GT(GetWindowsDirectoryA(again, sizeof again), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(Host("c/once/WINDOWS")));
}

TEST_F(SystemFolders, AFolderNoDriveHoldsFails) {
  // A path under /proc, where folders cannot be made, so the call must fail.
  platform::test_hooks::UseWindowsFolder("/proc/velmor-no-such/WINDOWS");
  char path[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryA(path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// With the current folder C:\app, names fold '.' and '..', accept '/' as a separator, root
// "/usr/lib" on drive C and keep wildcards and a trailing '\'.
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
    // filePart starts non-null so the null cases prove the call itself sets it to null when the
    // name ends in a separator.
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
  // "C:\app\x.cvc" is 12 characters, so a 4-byte buffer gets 13, the size with its zero.
  EXPECT_EQ(GetFullPathNameA("x.cvc", sizeof tiny, tiny, nullptr), std::strlen("C:\\app\\x.cvc") + 1);
  // An empty name yields 0, not a size.
  EXPECT_EQ(GetFullPathNameA("", sizeof tiny, tiny, nullptr), 0u);
}

TEST(Environment, ReadsTheProcessEnvironment) {
  ASSERT_EQ(setenv("VELMOR_ENV_TEST", "/a:/b", 1), 0);
  char value[16];
  // "/a:/b" is 5 characters, so 16 bytes hold it and 5 comes back; with only 5 bytes the zero does
  // not fit and the answer is 6.
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, sizeof value), 5u);
  EXPECT_STREQ(value, "/a:/b");
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, 5), 6u);
  unsetenv("VELMOR_ENV_TEST");
  // Once the variable is gone the call returns 0 and sets ERROR_ENVVAR_NOT_FOUND.
  EXPECT_EQ(GetEnvironmentVariableA("VELMOR_ENV_TEST", value, sizeof value), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel::test
