// A program started as far as its frame window, for tests of what happens
// in and on that window: the application, a controller that makes the
// window as the game's does, and a way to hand every waiting Win32 message
// to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/application_test_support.h"
#include "app/close_on_signal.h"
#include "messages/message_queue.h"
#include "platform/testing/desktop.h"
#include "win/user.h"
#include "window/frame_picture_test_support.h"
#include "window/window.h"

namespace framework::test_support {

// Makes the frame window as the game's controller does.
class WindowController : public RecordingController {
 public:
  using RecordingController::RecordingController;
  using TMController::Init;
  std::int16_t Init(std::int32_t id) override {
    if (TMController::Init(id) != 0) return 1;
    return TApplication::Get()->MakeWindow(0, 0, 1, 1, 1) == nullptr ? 1 : 0;
  }
};

// Keeps every message it is handed, whole.
class Receiver : public TEntity {
 public:
  std::int16_t HandleMessage(TMessage* message) override {
    received.push_back(*message);
    return 0;
  }
  std::vector<TMessage> received;
};

class FrameWindowTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ApplicationTest::SetUp();
    application_ = std::make_unique<TApplication>();
    StartFrameWindow();
  }
  // With the application made and the engine's managers started: the
  // controller makes the frame window as the game's does.
  void StartFrameWindow() {
    controller_ = std::make_unique<WindowController>(&log_);
    gController = controller_.get();
    application_->SetGeometry(608, 436, 65536, 1, 1);
    ASSERT_EQ(application_->Init(), 0);
    ASSERT_EQ(controller_->Init(0), 0);
    ASSERT_NE(application_->GetMainWindow(), nullptr);
    frame_ = application_->GetMainWindow()->GetWin32Window();
    Drain();
    log_.clear();
  }
  void TearDown() override {
    StopClosingFrameWindowOnSignals();
    gController = nullptr;
    controller_.reset();
    application_.reset();
    ApplicationTest::TearDown();
  }

  // Hands every waiting Win32 message to the frame window, then delivers
  // the engine events they became.
  void Drain() {
    MSG waiting{};
    while (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
      if (waiting.message == WM_QUIT) break;
      application_->PumpMessage();
    }
    gMessageQueue->DispatchAll();
  }

  // What the controller was asked, without the Null Events in between.
  std::vector<std::string> Asked() const {
    std::vector<std::string> asked;
    for (const std::string& entry : log_) {
      if (entry != "null") asked.push_back(entry);
    }
    return asked;
  }

  // What the desktop shows at a point of the window's picture, with the
  // 16-bit display's lost low bits put back as all ones; 0xDEADBEEF where
  // nothing is shown.
  std::uint32_t Shown(int x, int y) {
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(frame_, &frame)) return 0xDEADBEEF;
    return ShownIn(frame, x, y);
  }
  static std::uint32_t ShownIn(const platform::test_hooks::PresentedFrame& frame, int x, int y) {
    const POINT at = OnFrame(x, y);
    if (at.x < 0 || at.y < 0 || at.x >= frame.width || at.y >= frame.height) return 0xDEADBEEF;
    const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(at.y) * frame.width + at.x];
    std::uint32_t rounded = 0;
    for (int shift : {0, 8, 16}) {
      const std::uint32_t channel = (pixel >> shift) & 0xFF;
      rounded |= (channel >= 0xF8 ? 0xFFu : channel < 0x08 ? 0u : channel) << shift;
    }
    return rounded;
  }

  std::vector<std::string> log_;
  std::unique_ptr<TApplication> application_;
  std::unique_ptr<WindowController> controller_;
  HWND frame_ = nullptr;
};

}  // namespace framework::test_support
