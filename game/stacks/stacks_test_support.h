// The program on the sample world, as the controller's play tests run it,
// with the game's seed fixed and the files the game writes (the player's
// choices, the automatic save) kept in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "game_random.h"
#include "parser/command_parser.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "program_test_support.h"
#include "stack/stack.h"
#include "state/state_mgr.h"
#include "testing/game_test_support.h"

namespace game::test_support {

class StackPlayTest : public ProgramTest {
 protected:
  static constexpr std::uint32_t kSeed = 20261212;

  void SetUp() override {
    const std::string program = std::filesystem::canonical(VELMOR_PROGRAM_DIR).string();
    platform::test_hooks::UseFileOverlay(program, files_.Host("overlay"));
    // Both discs in drives of their own, so that a play may reach every
    // stack without being asked for a disc.
    files_.WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[D]\nKind=cdrom\nFolder=" + program +
                                        "/discs/VELMOR1\nLabel=VELMOR1\n[E]\nKind=cdrom\nFolder=" + program +
                                        "/discs/VELMOR2\nLabel=VELMOR2\n");
    platform::test_hooks::UseVolumeTable(files_.Host("volumes.ini"));
    SetGameSeedSource([seed = Seed()] { return seed; });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    // The program ends with no script half run (a stack still loading on
    // the script thread would lose its card under it).
    if (application_ != nullptr && Controller().GetCluster() != nullptr) WaitForScripts();
    // What the game reported says why a play went astray.
    if (HasFailure())
      for (const Report& report : reports_.reports())
        std::cerr << "reported: " << report.place << ": " << report.code << " " << report.message << "\n";
    ProgramTest::TearDown();
    SetGameSeedSource(nullptr);
    platform::test_hooks::UseVolumeTable("");
    platform::test_hooks::UseFileOverlay("", "");
  }

  std::string OverlayFolder() override { return files_.Host("overlay"); }

  // The seed a new game of the test takes.
  virtual std::uint32_t Seed() const { return kSeed; }

  std::int32_t Var(const char* name) { return Variables().GetValue(name).Get(); }
  void SetVar(const char* name, std::int32_t value) { Variables().GetValue(name).Set(value); }
  std::string StackName() {
    const AStack* stack = Cluster().GetStack();
    return stack != nullptr ? stack->GetName() : "";
  }
  bool HotspotEnabled(const char* name) {
    const AStack* stack = Cluster().GetStack();
    const AHotspot* hotspot =
        stack != nullptr && stack->GetCard() != nullptr ? stack->GetCard()->FindHotspotByName(name) : nullptr;
    EXPECT_NE(hotspot, nullptr) << name;
    return hotspot != nullptr && hotspot->IsEnabled();
  }

  // Plays on while scripts run (a transition, a movie, a card or a stack
  // loading), for at most thirty seconds of play: a click meanwhile finds no
  // card ready for it and is dropped, as the game drops a player's. (Movies
  // and reads run on their own clocks, so a loaded machine takes more play.)
  void WaitForScripts() {
    for (int i = 0; i < 600 && Cluster().Parser().GetPendingCount() != 0; ++i) Play(50);
  }
  // A click once the game is ready for it.
  void Click(int x, int y) {
    WaitForScripts();
    ProgramTest::Click(x, y);
  }
  // And the scripts it started played out, and the card it went to (if
  // any) loaded: the scripts that go to a card have left the queue while
  // the parser thread still loads the card, which on a loaded machine can
  // take longer than the play that follows.
  void ClickAndWait(int x, int y) {
    Click(x, y);
    WaitForScripts();
    for (int i = 0; i < 300 && Cluster().GetStack() != nullptr && CardIndex() == 0; ++i) Play(100);
  }
  // Plays on until the variable holds the value (thirty seconds of play at
  // most); false when it never does.
  bool WaitForVar(const char* name, std::int32_t value) {
    for (int i = 0; i < 300 && Var(name) != value; ++i) Play(100);
    return Var(name) == value;
  }

  // Plays on until the game stands on that card of that stack (a stack's
  // loading may take a loaded machine a while), for at most thirty seconds
  // of play; false when it never does.
  bool WaitForCard(const std::string& stack, int card) {
    for (int i = 0; i < 300 && (StackName() != stack || CardIndex() != card); ++i) Play(100);
    return StackName() == stack && CardIndex() == card;
  }

  // Presses at one point, moves to the other in steps with the button
  // held, and lets go there.
  void Drag(int x0, int y0, int x1, int y1) {
    namespace hooks = platform::test_hooks;
    WaitForScripts();
    ScriptMoveTo(x0, y0);
    Play(150);
    ScriptButton(true, x0, y0);
    Play(100);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
      ScriptMoveTo(x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
      Play(100);
    }
    ScriptButton(false, x1, y1);
    Play(400);
    WaitForScripts();
  }

  // From the entry card of "astak" to the crossroads.
  void GoToCrossroads() {
    Click(490, 365);
    ASSERT_EQ(CardIndex(), 20) << "the crossroads";
  }

  platform::test_hooks::TempFolder files_;
  ReportRecorder reports_;
};

}  // namespace game::test_support
