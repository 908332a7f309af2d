// Shared by the thread manager's tests: a fixture that starts the manager on
// the manual clock, and helpers that drive the scheduler from the main
// cooperative thread.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "os/os_test_support.h"
#include "os/threads/os_threads.h"
#include "platform/testing/clock.h"

namespace vorlak::threads::test_support {

// Close below the 32-bit wrap, so that slices, sleeps and deadlines cross it.
inline constexpr std::uint32_t kClockStart = 0xFFFFFFFFu - 45;

// The OS manager running (osInit/osTerm) on the manual clock.
class ThreadsTest : public vorlak::test_support::OsManagerTest {
 protected:
  void SetUp() override {
    OsManagerTest::SetUp();
    platform::test_hooks::SetClock(kClockStart);
  }

  // A thread running body(), already resumed.
  OsThread* Start(std::function<void()> body, std::uint16_t priority = 1, std::uint32_t stackSize = 0) {
    bodies_.push_back(std::make_unique<std::function<void()>>(std::move(body)));
    OsThread* thread = osCreateThread(&RunBody, bodies_.back().get(), stackSize, priority);
    EXPECT_NE(thread, nullptr);
    if (thread != nullptr) {
      EXPECT_EQ(osResumeThread(thread), 0);
    }
    return thread;
  }

  static bool HasEnded(OsThread* thread) { return osWaitForObject(thread, 0) == 0; }

  // The main thread moves the clock on in steps, giving way after each,
  // until done() or the step limit.
  static bool DriveClock(std::uint32_t stepMs, const std::function<bool()>& done, int maxSteps = 1000) {
    for (int step = 0; step < maxSteps; ++step) {
      if (done()) return true;
      platform::test_hooks::AdvanceClock(stepMs);
      osSleep(0);
    }
    return done();
  }

  std::vector<std::string> log;

 private:
  static void RunBody(void* body) { (*static_cast<std::function<void()>*>(body))(); }

  std::vector<std::unique_ptr<std::function<void()>>> bodies_;
};

}  // namespace vorlak::threads::test_support
