// The program on the sample world, as the controller's play tests run it,
// with the game's seed fixed and the files the game writes (the player's
// choices, the automatic save) kept in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_random.h"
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
    platform::test_hooks::UseFileOverlay(std::filesystem::canonical(VELMOR_PROGRAM_DIR).string(),
                                         files_.Host("overlay"));
    SetGameSeedSource([seed = Seed()] { return seed; });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    SetGameSeedSource(nullptr);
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

  // Presses at one point, moves to the other in steps with the button
  // held, and lets go there.
  void Drag(int x0, int y0, int x1, int y1) {
    namespace hooks = platform::test_hooks;
    hooks::ScriptMouseMove(frame_, x0, y0);
    Play(150);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, x0, y0);
    Play(100);
    constexpr int kSteps = 6;
    for (int i = 1; i <= kSteps; ++i) {
      hooks::ScriptMouseMove(frame_, x0 + (x1 - x0) * i / kSteps, y0 + (y1 - y0) * i / kSteps);
      Play(100);
    }
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, x1, y1);
    Play(400);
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
