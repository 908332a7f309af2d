// A running configuration manager over the file manager's temporary world:
// the tests keep their settings files on the RAM disk R:. Files the program
// would write in its own folder land in a temporary overlay.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "config/config.h"
#include "file/file_test_support.h"
#include "mem/mem.h"
#include "platform/testing/files.h"

namespace vorlak::config::test_support {

class ConfigTest : public vorlak::file::test_support::FileManagerTest {
 protected:
  void SetUp() override {
    FileManagerTest::SetUp();
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    platform::test_hooks::UseFileOverlay(program.string(), Host("overlay"));
    ASSERT_EQ(memInit(800, 0), 0);
    ASSERT_EQ(configInit(), 0);
    spec_ = FileSpec("R:\\TEST.INI");
  }

  void TearDown() override {
    spec_ = FileSpec();
    configTerm();
    memTerm();
    platform::test_hooks::UseFileOverlay("", "");
    FileManagerTest::TearDown();
  }

  // The test's file, R:\TEST.INI.
  void WriteFile(const std::string& text) const { WriteHost("ram/TEST.INI", text); }
  std::string ReadFile() const { return ReadHost("ram/TEST.INI"); }

  // The value, or "<error>" when the read fails.
  std::string Get(const char* section, const char* key) {
    char buffer[256];
    const ConfigErr error = configGetString(&spec_, section, key, buffer, sizeof buffer, nullptr);
    return error == 0 ? std::string(buffer) : "<" + std::to_string(error) + ">";
  }

  // The names of a list form, joined with "|".
  static std::string ListOf(const char* buffer) {
    std::string names;
    for (const char* name = buffer; *name != '\0'; name += std::strlen(name) + 1) {
      names += names.empty() ? "" : "|";
      names += name;
    }
    return names;
  }

  FileSpec spec_;
};

}  // namespace vorlak::config::test_support
