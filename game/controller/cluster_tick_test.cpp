// The cluster's tick in the program on the sample world: its spacing, the
// cooperative threads' forced turn by the MovieInterrupt setting, and the
// order of its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os/os.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "program_test_support.h"
#include "timed/timer.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;
using test_support::ProgramTest;

using ClusterTickTest = ProgramTest;

TEST_F(ClusterTickTest, TheTickComesEvery25MsAfterTheLastOneWasHandledAndNeverPilesUp) {
  // Passes a millisecond apart: a tick falls due 25 ms after the last one
  // was handled and is taken at the first pass after that.
  const std::uint32_t start = Cluster().GetTicksHandled();
  for (int ms = 0; ms < 1000; ++ms) {
    hooks::AdvanceClock(1);
    application_->RunPass();
  }
  const std::uint32_t inASecond = Cluster().GetTicksHandled() - start;
  EXPECT_GE(inASecond, 37u);
  EXPECT_LE(inASecond, 40u);
  // A loop held up for a while finds one tick due, not a pile of them.
  hooks::AdvanceClock(500);
  const std::uint32_t beforeStall = Cluster().GetTicksHandled();
  application_->RunPass();
  application_->RunPass();
  EXPECT_EQ(Cluster().GetTicksHandled() - beforeStall, 1u);
}

// A cooperative thread that counts its turns.
struct TurnCounter {
  static void Run(void* self) {
    for (;;) {
      ++static_cast<TurnCounter*>(self)->turns;
      osSleep(0);
    }
  }
  int turns = 0;
};

// The ticks (the first is 1) on which a cooperative thread had a turn, of
// that many ticks handed to the cluster one after the other without the run
// loop's idle passes (which give the threads turns of their own). The tick
// each one arms is dropped: the timer's nodes are not meant for thousands
// of ticks at once.
std::vector<int> TicksWithATurn(ACluster& cluster, int ticks) {
  TurnCounter counter;
  OsThread* thread = osCreateThread(&TurnCounter::Run, &counter, 0x8000, 1);
  EXPECT_NE(thread, nullptr);
  if (thread == nullptr) return {};
  osResumeThread(thread);
  std::vector<int> withATurn;
  for (int tick = 1; tick <= ticks; ++tick) {
    const int before = counter.turns;
    TMessage message;
    message.code = kEventGameTick;
    cluster.HandleMessage(&message);
    gTimer->RemoveEntity(&cluster);
    if (counter.turns != before) withATurn.push_back(tick);
  }
  osDeleteObject(thread);
  return withATurn;
}

TEST_F(ClusterTickTest, TheThreadsForcedTurnComesWhenTheTickCountMeetsTheMovieInterrupt) {
  // The count starts at 0 and goes up by one after the check, as a 16-bit
  // number: with n >= 1 the turn comes every n ticks from tick n + 1; with
  // none (0) on the first tick, and again only once the count has come
  // round; with a value below 0 first when the count comes round to it.
  struct Case {
    std::int16_t interrupt;
    int ticks;
    std::vector<int> withATurn;
  };
  constexpr int kRound = 65536;
  for (const Case& c : {Case{1, 10, {2, 3, 4, 5, 6, 7, 8, 9, 10}}, Case{3, 10, {4, 7, 10}},
                        Case{0, kRound + 3, {1, kRound + 1}}, Case{-3, kRound + 3, {kRound - 2}}}) {
    Cluster().SetMovieInterrupt(c.interrupt);
    EXPECT_EQ(TicksWithATurn(Cluster(), c.ticks), c.withATurn) << "MovieInterrupt " << c.interrupt;
  }
}

// The program started with settings that give no [Misc] MovieInterrupt.
class NoMovieInterruptTest : public ProgramTest {
 protected:
  void SetUp() override {
    const std::string program = std::filesystem::canonical(VELMOR_PROGRAM_DIR).string();
    std::ifstream settings(program + "/velmor.ini", std::ios::binary);
    std::stringstream kept;
    for (std::string line; std::getline(settings, line);)
      if (line.rfind("MovieInterrupt", 0) != 0) kept << line << "\n";
    ASSERT_NE(kept.str().find("[Misc]"), std::string::npos);
    files_.WriteHost("overlay/velmor.ini", kept.str());
    hooks::UseFileOverlay(program, files_.Host("overlay"));
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    hooks::UseFileOverlay("", "");
  }
  std::string OverlayFolder() override { return files_.Host("overlay"); }

  hooks::TempFolder files_;
};

TEST_F(NoMovieInterruptTest, TheScriptsStillRunOnTheRunLoopsIdlePasses) {
  EXPECT_EQ(Cluster().GetMovieInterrupt(), 0);
  // The ticks give the threads no turn after the first, yet the new game's
  // lists ran on the script thread, and a click's script runs to its end.
  ASSERT_EQ(CardIndex(), 1);
  Click(480, 250);  // the lever opens the door
  Click(300, 150);  // through it
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
}

}  // namespace
}  // namespace game
