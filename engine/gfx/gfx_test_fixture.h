// A running graphics manager's surroundings: the OS, file, memory and
// configuration managers, the hidden window standing in as the main
// window, and the emulated display put back to 640 x 480 x 16 afterwards.
#pragma once

#include "config/config_test_fixture.h"
#include "gfx/gfx.h"
#include "platform/testing.h"

namespace vorlak::gfx::testing {

class GfxTest : public vorlak::config::testing::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    ASSERT_TRUE(platform::testing::SetDisplayMode(640, 480, 16));
    platform::testing::ClearDisplayModeChanges();
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
  }

  void TearDown() override {
    gfxTerm();
    if (wroteSettings_) fileDelete(SettingsFile());
    osSetMainWindow(nullptr);
    platform::testing::SetDisplayMode(640, 480, 16);
    platform::testing::ClearDisplayModeChanges();
    ConfigTest::TearDown();
  }

  // Makes the engine's own settings file (in the temporary overlay) hold text.
  void WriteSettings(const std::string& text) {
    FileHandle* file = fileOpen(SettingsFile(), kFileModeWrite | kFileModeOpenAlways | kFileModeTruncate);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(vorlak::file::testing::WriteText(file, text), 0);
    ASSERT_EQ(fileClose(file, 0), 0);
    wroteSettings_ = true;
    ASSERT_EQ(configInit(), 0);
  }

  static FileSpec SettingsFile() {
    FileSpec system;
    fileGetSystemDirectory(&system);
    return FileSpec(system, "VORLAK.INI");
  }

  static GfxDisplayMode AnyMode() {
    GfxDisplayMode mode{};
    mode.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    return mode;
  }

  // Starts the manager on the given emulated display without changing it.
  void StartOn(int width, int height, int bits) {
    ASSERT_TRUE(platform::testing::SetDisplayMode(width, height, bits));
    platform::testing::ClearDisplayModeChanges();
    const GfxDisplayMode any = AnyMode();
    ASSERT_EQ(gfxInit(&any, 0), 0);
  }

 private:
  bool wroteSettings_ = false;
};

}  // namespace vorlak::gfx::testing
