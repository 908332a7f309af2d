// The program started as its entry starts it, headless, on the sample world
// beside the test program: its controller, the application, the frame
// window, played on the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/application_test_support.h"
#include "app/close_on_signal.h"
#include "app/event_codes.h"
#include "app/game_services.h"
#include "audio/drivers/drivers_test_hooks.h"
#include "card/card.h"
#include "cluster/cluster.h"
#include "controllers/main_controller.h"
#include "file/file_test_hooks.h"
#include "messages/message_queue.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "quarn_controller.h"
#include "stack/stack.h"
#include "state/state_mgr.h"
#include "testing/game_test_support.h"
#include "window/frame_picture_test_support.h"
#include "window/window.h"

namespace game::test_support {

class ProgramTest : public framework::test_support::ApplicationTest {
 protected:
  void SetUp() override {
    PrepareProgram();
    if (HasFatalFailure()) return;
    ASSERT_EQ(gController->Init(0), 0) << StartReports();
    ASSERT_NE(application_->GetMainWindow(), nullptr);
    frame_ = application_->GetMainWindow()->GetWin32Window();
    Play(PlayedAtStart());
  }
  void TearDown() override {
    StopClosingFrameWindowOnSignals();
    delete gController;
    gController = nullptr;
    application_.reset();
    ApplicationTest::TearDown();
    platform::test_hooks::WaitForWaveCallbacks();
    platform::test_hooks::UseDesktopWaveOutputs();
  }

  // The program up to its controller's Init: the application started and
  // the controller made.
  void PrepareProgram() {
    // The game's sounds play on the null device, which follows the test's
    // clock: a script waiting for a sound to end goes on when it has.
    platform::test_hooks::UseWaveOutputs({});
    ApplicationTest::SetUp();
    KeepMovieControllerInOverlay();
    application_ = std::make_unique<TApplication>();
    ASSERT_EQ(MakeController(), 0);
    ASSERT_EQ(application_->Init(), 0);
  }

  // What the game reported while it started, one line each.
  std::string StartReports() const {
    std::string text;
    for (const Report& report : startReports_.reports())
      text += report.place + ": " + std::to_string(report.code) + " " + report.message + "\n";
    for (const auto& box : platform::test_hooks::MessageBoxesShown()) text += "message box: " + box.text + "\n";
    return text;
  }

  // Where the program's changes to its own folder land: the player's
  // overlay of this test process.
  virtual std::string OverlayFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return data != nullptr ? std::string(data) + "/velmor" : std::string();
  }

  // The movie controller in the test's own overlay: a game that ends
  // renames the program folder's copy away (to its idle name), and tests
  // run side by side; without a controller no movie of the game attaches.
  void KeepMovieControllerInOverlay() {
    const std::string overlay = OverlayFolder();
    if (overlay.empty()) return;
    std::filesystem::create_directories(overlay);
    std::filesystem::copy_file(CINBAR_COMPONENT, overlay + "/CINBAR.CVC",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // The game's start-up check makes the controller, as the program's entry
  // has it do; a test may make its own into gController.
  virtual std::int16_t MakeController() { return GameStartupCheck(&gController); }
  // How long the program is played before a test starts: long enough for
  // the new game to stand at its entry card; 0 leaves it still starting.
  virtual int PlayedAtStart() const { return 500; }

  // Runs the program's loop for that long on the test's clock; false once
  // the loop has ended. The timers due (a MIDI piece's sequencer among
  // them) fire before each pass, so that what they post reaches the loop at
  // the same point of every run; and the reads from the discs that the last
  // pass started end before the clock moves on, however loaded the machine.
  // The sound output is kept level with the clock the same way, so a sound
  // ends (and says so) after its own length of play.
  bool Play(int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 5) {
      vorlak::file::test_hooks::WaitForWorkerOperations();
      platform::test_hooks::AdvanceClock(5);
      platform::test_hooks::CatchUpNullAudio();
      platform::test_hooks::WaitForWaveCallbacks();
      vorlak::audio::drivers::test_hooks::RunOutputFeedersOnce();
      platform::test_hooks::WaitForDueTimers();
      if (application_->RunPass() == 0) return false;
    }
    return true;
  }

  // Input at a point of the picture (the frame window shows it in the
  // middle of the screen).
  void ScriptMoveTo(int x, int y) {
    const POINT at = framework::test_support::OnFrame(x, y);
    platform::test_hooks::ScriptMouseMove(frame_, at.x, at.y);
  }
  void ScriptButton(bool down, int x, int y) {
    const POINT at = framework::test_support::OnFrame(x, y);
    platform::test_hooks::ScriptMouseButton(frame_, platform::test_hooks::ScriptedButton::kLeft, down, at.x, at.y);
  }
  void Click(int x, int y) {
    ScriptMoveTo(x, y);
    ScriptButton(true, x, y);
    ScriptButton(false, x, y);
    Play(400);
  }

  // A menu command as the menu bar hands it to the controller, and the
  // program played on; false once the loop has ended.
  bool ChooseMenuCommand(std::int16_t id) {
    EXPECT_EQ(
        gMessageQueue->Post(nullptr, gController, kEventMenuCommand, 0, id, Point{0, 0}, 0, 0, kPriorityInput, 0, 0, 0),
        0);
    return Play(400);
  }

  // The shown pixel of the picture as 0x00RRGGBB.
  std::uint32_t Shown(int x, int y) { return ShownIn(ShownFrame(), x, y); }
  // The whole frame shown now, for a test that reads many of its pixels
  // (each read of the frame copies all of it). Valid until the next call.
  const platform::test_hooks::PresentedFrame& ShownFrame() {
    // Read into the same frame each time: its pixels' storage is reused.
    const bool presented = platform::test_hooks::LastPresentedFrame(frame_, &shownFrame_);
    EXPECT_TRUE(presented);
    if (!presented) shownFrame_ = {};
    return shownFrame_;
  }
  static std::uint32_t ShownIn(const platform::test_hooks::PresentedFrame& frame, int x, int y) {
    const POINT at = framework::test_support::OnShown(frame.width, frame.height, x, y);
    if (x < 0 || y < 0 || x >= 608 || y >= 436 || at.x < 0 || at.y < 0 || at.x >= frame.width || at.y >= frame.height) {
      ADD_FAILURE() << "no picture point " << x << "," << y << " in a frame of " << frame.width << " x "
                    << frame.height;
      return 0xFFFFFFFF;
    }
    return frame.pixels[static_cast<std::size_t>(at.y) * frame.width + static_cast<std::size_t>(at.x)];
  }

  QuarnController& Controller() { return *static_cast<QuarnController*>(gController); }
  ACluster& Cluster() { return *Controller().GetCluster(); }
  AStateMgr& Variables() { return *Cluster().GetStateMgr(); }
  std::int16_t CardIndex() {
    const AStack* stack = Cluster().GetStack();
    return stack != nullptr && stack->GetCard() != nullptr ? stack->GetCard()->GetIndex() : 0;
  }

  std::unique_ptr<TApplication> application_;
  HWND frame_ = nullptr;

 private:
  ReportRecorder startReports_;
  platform::test_hooks::PresentedFrame shownFrame_;
};

}  // namespace game::test_support
