// The per-user folders every test program makes for itself
// (platform/testing/headless_test_main.cpp) go at its exit: a death test's
// child, which ends without its exit handlers, makes its own inside them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace platform {
namespace {

// The folder as an extended regular expression that matches it alone.
std::string Literally(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

TEST(TestProgramFoldersDeathTest, ADeathTestsChildMakesItsFoldersInsideThoseTheTestProgramRemoves) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(runtime, nullptr);
  const std::string own = std::filesystem::path(runtime).parent_path().string();
  ASSERT_EQ(own.rfind("/tmp/velmor-test-", 0), 0u) << own;
  EXPECT_EXIT(
      {
        for (const char* place : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
          const char* folder = std::getenv(place);
          std::fprintf(stderr, "%s in %s\n", place, folder != nullptr ? folder : "(none)");
        }
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "XDG_RUNTIME_DIR in " + Literally(own) + "/[^\n]+\nXDG_DATA_HOME in " + Literally(own) +
          "/[^\n]+\nXDG_CONFIG_HOME in " + Literally(own) + "/");
}

}  // namespace
}  // namespace platform
