// A script plays a foreground sound and waits for it, as the stacks do
// before a page turn or a link: on the program's own cluster, parser and
// sound manager, the script goes on when the sound has ended, when another
// foreground sound has taken its place or it was stopped, and at once when
// the sound is held for a display flush that has not come.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cluster/cluster.h"
#include "cluster/cluster_sounds.h"
#include "parser/command_parser.h"
#include "program_test_support.h"
#include "script/command.h"
#include "script/commands.h"
#include "sound/sound_manager.h"
#include "utilities/blocking_media.h"

namespace game {
namespace {

using test_support::ProgramTest;

// A tone of two seconds, and the lever's click of 120 ms.
constexpr std::int16_t kWaitedTone = 201;
constexpr int kWaitedToneMs = 2000;
constexpr std::int16_t kLeverClick = 204;

class PlaysAndWaitsForItsSound : public ACommand {
 public:
  explicit PlaysAndWaitsForItsSound(std::int16_t deferred) : deferred_(deferred) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<PlaysAndWaitsForItsSound>(deferred_); }
  RunCost Run(ScriptServices& services) override {
    services.Sounds().PlayForeground(kWaitedTone, 256, deferred_);
    WaitForForegroundSound(services);
    return RunCost::kMayTakeTime;
  }

 private:
  std::int16_t deferred_;
};

struct SoundWaitCase {
  const char* name;
  std::int16_t deferred;
  // What the test does half a second into the wait (may be nothing).
  std::function<void(ASoundManager&)> meanwhile;
  // Bounds of the play until the script went on, in ms.
  int earliest;
  int latest;
};

void PrintTo(const SoundWaitCase& c, std::ostream* out) { *out << c.name; }

class ScriptSoundTest : public ProgramTest {
 protected:
  ASoundManager& Sounds() { return *Cluster().GetSounds().GetManager(); }

  void Run(std::unique_ptr<ACommand> command) {
    Cluster().Parser().Run(
        ACommandList(std::move(command)), true,
        [](std::int16_t*, std::uintptr_t* ended) { *reinterpret_cast<bool*>(*ended) = true; },
        reinterpret_cast<std::uintptr_t>(&listEnded_));
  }

  bool listEnded_ = false;
};

class ForegroundSoundWaitTest : public ScriptSoundTest, public ::testing::WithParamInterface<SoundWaitCase> {};

TEST_P(ForegroundSoundWaitTest, TheScriptGoesOnWhenTheSoundIsDone) {
  const SoundWaitCase c = GetParam();
  Run(std::make_unique<PlaysAndWaitsForItsSound>(c.deferred));
  int took = -1;
  for (int elapsed = 0; elapsed <= kWaitedToneMs + 1000; elapsed += 5) {
    if (listEnded_) {
      took = elapsed;
      break;
    }
    if (elapsed == 500 && c.meanwhile) c.meanwhile(Sounds());
    ASSERT_TRUE(Play(5));
  }
  ASSERT_GE(took, 0) << "the script still waits";
  EXPECT_GE(took, c.earliest);
  EXPECT_LE(took, c.latest);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, ForegroundSoundWaitTest,
    ::testing::Values(SoundWaitCase{"PlayedToItsEnd", 0, nullptr, kWaitedToneMs - 100, kWaitedToneMs + 300},
                      SoundWaitCase{"AnotherTakesItsPlace", 0,
                           [](ASoundManager& sounds) { sounds.PlayForeground(kLeverClick, 256, 0); }, 500, 600},
                      SoundWaitCase{"Stopped", 0, [](ASoundManager& sounds) { sounds.StopForeground(); }, 500, 600},
                      SoundWaitCase{"HeldForAFlushThatHasNotCome", 1, nullptr, 0, 100}),
    [](const ::testing::TestParamInfo<SoundWaitCase>& info) { return std::string(info.param.name); });

// The script's sound waits for the main thread to open it, which here comes
// only with the tick's poll; meanwhile the main thread plays another
// foreground sound or stops this one, which deletes it.
struct GoneCase {
  const char* name;
  std::function<void(ASoundManager&)> meanwhile;
};

void PrintTo(const GoneCase& c, std::ostream* out) { *out << c.name; }

class ForegroundSoundOpenWaitTest : public ScriptSoundTest, public ::testing::WithParamInterface<GoneCase> {
 protected:
  void SetUp() override {
    test_hooks::OpenWaitedForOnlyOnTheTick(true);
    ScriptSoundTest::SetUp();
  }
  void TearDown() override {
    ScriptSoundTest::TearDown();
    test_hooks::OpenWaitedForOnlyOnTheTick(false);
  }
};

TEST_P(ForegroundSoundOpenWaitTest, TheScriptGoesOnWhenItsSoundIsGoneBeforeItOpened) {
  const GoneCase c = GetParam();
  Run(std::make_unique<PlaysAndWaitsForItsSound>(0));
  int waited = 0;
  for (; waited < 100; waited += 5) {
    const ASound* sound = Sounds().GetForegroundSound();
    if (sound != nullptr && sound->IsOpenPending()) break;
    ASSERT_TRUE(Play(5));
  }
  ASSERT_LT(waited, 100) << "the script never asked for its sound";
  c.meanwhile(Sounds());
  for (int elapsed = 0; elapsed <= 500 && !listEnded_; elapsed += 5) ASSERT_TRUE(Play(5));
  EXPECT_TRUE(listEnded_) << "the script still waits";
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, ForegroundSoundOpenWaitTest,
    ::testing::Values(GoneCase{"AnotherTakesItsPlace",
                               [](ASoundManager& sounds) { sounds.PlayForeground(kLeverClick, 256, 0); }},
                      GoneCase{"Stopped", [](ASoundManager& sounds) { sounds.StopForeground(); }}),
    [](const ::testing::TestParamInfo<GoneCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game
