// An application on the engine's managers, started as the program starts
// them, for tests of the run loop and the frame window; and a controller
// that records what the application asks of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "messages/message_queue.h"
#include "platform/testing/clock.h"
#include "win/user.h"

namespace framework::test_support {

class RecordingController : public TMController {
 public:
  explicit RecordingController(std::vector<std::string>* log) : log_(log) {}

  std::int16_t HandleMessage(TMessage* message) override {
    log_->push_back("controller:" + std::to_string(message->code));
    messages.push_back(*message);
    return TMController::HandleMessage(message);
  }
  void OnNullEvent() override {
    ++nullEvents;
    log_->push_back("null");
    if (onNull) onNull(nullEvents);
  }
  std::int16_t CanQuit() override {
    log_->push_back("can quit?");
    return canQuit;
  }
  void OnSuspend() override { log_->push_back("suspend"); }
  std::int16_t PreviewDirectDraw(std::int32_t, std::intptr_t) override {
    log_->push_back("directdraw");
    return previewDirectDraw;
  }
  void OnResume() override { log_->push_back("resume"); }

  std::vector<TMessage> messages;  // every message handed to HandleMessage
  int nullEvents = 0;
  std::int16_t canQuit = 1;
  std::int16_t previewDirectDraw = 1;
  std::function<void(int)> onNull;

 private:
  std::vector<std::string>* log_;
};

// The core managers through the program's own table, so the application
// starts graphics and audio on top as in the program; all stop at tear-down.
class ApplicationTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kClockStart = 100000;

  void SetUp() override {
    platform::test_hooks::UseManualClock(kClockStart);
    ASSERT_EQ(ProgramEngineManagers().StartCore("test"), 0);
  }
  void TearDown() override {
    // A frame window destroyed at tear-down leaves its WM_QUIT behind; the
    // next test's run loop must not take it for its own.
    MSG leftover{};
    while (PeekMessageA(&leftover, nullptr, 0, 0, PM_REMOVE)) {
    }
    ExitVORLAK();
    platform::test_hooks::UseRealClock();
  }
};

}  // namespace framework::test_support
