// A running OS manager on a manual clock, for tests of the engine's managers.
#pragma once

#include <gtest/gtest.h>

#include "os/os.h"
#include "platform/testing/clock.h"

namespace vorlak::test_support {

class OsManagerTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kStartMs = 0xFFFFF000u;  // near the wrap

  void SetUp() override {
    platform::test_hooks::UseManualClock(kStartMs);
    ASSERT_EQ(osInit(GetModuleHandleA(nullptr)), 0);
  }
  void TearDown() override {
    osTerm();
    platform::test_hooks::UseRealClock();
  }

  // Retrieves and dispatches whatever the main thread's queue holds, as a
  // modal loop would; the OS manager's hook runs on each retrieval.
  static void PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
};

}  // namespace vorlak::test_support
