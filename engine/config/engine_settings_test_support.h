// A configuration test that may give the engine's own settings file (in the
// system directory, so in the temporary overlay) a text of its own; the file
// goes again when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "config/config_test_support.h"

namespace vorlak::config::test_support {

class EngineSettingsTest : public ConfigTest {
 protected:
  void TearDown() override {
    if (wroteSettings_) fileDelete(SettingsFile());
    ConfigTest::TearDown();
  }

  // Makes the engine's own settings file hold text and starts the
  // configuration manager again so that it reads it.
  void WriteSettings(const std::string& text) {
    FileHandle* file = fileOpen(SettingsFile(), kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(vorlak::file::test_support::WriteText(file, text), 0);
    ASSERT_EQ(fileClose(file, 0), 0);
    wroteSettings_ = true;
    ASSERT_EQ(configInit(), 0);
  }

  static FileSpec SettingsFile() {
    FileSpec system;
    fileGetSystemDirectory(&system);
    return FileSpec(system, "VORLAK.INI");
  }

 private:
  bool wroteSettings_ = false;
};

}  // namespace vorlak::config::test_support
