// A running graphics manager's surroundings: the OS, file, memory and
// configuration managers, the hidden window standing in as the main
// window, and the emulated display put back to 640 x 480 x 16 afterwards.
#pragma once

#include "config/engine_settings_test_support.h"
#include "gfx/gfx.h"
#include "platform/testing/display.h"

namespace vorlak::gfx::test_support {

class GfxTest : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  void SetUp() override {
    EngineSettingsTest::SetUp();
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(640, 480, 16));
    platform::test_hooks::ClearDisplayModeChanges();
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
  }

  void TearDown() override {
    gfxTerm();
    osSetMainWindow(nullptr);
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    platform::test_hooks::ClearDisplayModeChanges();
    EngineSettingsTest::TearDown();
  }

  static GfxDisplayMode AnyMode() {
    GfxDisplayMode mode{};
    mode.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    return mode;
  }

  // Starts the manager on the given emulated display without changing it.
  void StartOn(int width, int height, int bits) {
    ASSERT_TRUE(platform::test_hooks::SetDisplayMode(width, height, bits));
    platform::test_hooks::ClearDisplayModeChanges();
    const GfxDisplayMode any = AnyMode();
    ASSERT_EQ(gfxInit(&any, 0), 0);
  }
};

}  // namespace vorlak::gfx::test_support
