// The cluster's tick in the program on the sample world: its spacing, the
// cooperative threads' forced turn by the MovieInterrupt setting, and the
// order of its steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/cluster_movies.h"
#include "movies/movie_manager.h"
#include "os/os.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "precheck/game_precheck.h"
#include "program_test_support.h"
#include "settings/system_info.h"
#include "sound/sound_manager.h"
#include "stack_table.h"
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

// The entrance's lantern, movie code 1 of the movie 401, and a tone of two
// seconds.
constexpr std::int16_t kLanternMovie = 1;
constexpr std::int16_t kLanternMovieId = 401;
constexpr std::int16_t kLongTone = 201;

// What a stack's idle step saw of the opens other threads had asked for.
struct OpensSeen {
  bool moviePending;
  bool soundPending;
  bool operator==(const OpensSeen&) const = default;
};

void PrintTo(const OpensSeen& seen, std::ostream* out) {
  *out << "movie pending " << seen.moviePending << ", sound pending " << seen.soundPending;
}

OpensSeen SeeOpens(ACluster& cluster) {
  AMovie* movie = cluster.GetMovies().GetManager()->FindMovie(kLanternMovie);
  ASound* sound = cluster.GetSounds().GetManager()->GetForegroundSound();
  return OpensSeen{movie != nullptr && movie->IsOpenPending(), sound != nullptr && sound->IsOpenPending()};
}

// The starting stack without its cards, whose idle step notes what it saw.
class WatchingStack : public AStack {
 public:
  explicit WatchingStack(ACluster& cluster) : AStack(cluster, "astak", kStarterStackNumber), cluster_(cluster) {}
  void Idle() override {
    seen.push_back(SeeOpens(cluster_));
    AStack::Idle();
  }
  std::vector<OpensSeen> seen;

 private:
  ACluster& cluster_;
};

class WatchingStackController : public QuarnController {
 public:
  AStack* MakeStack(std::int16_t number) override {
    if (!watch) return QuarnController::MakeStack(number);
    watching = new WatchingStack(*GetCluster());
    return watching;
  }
  bool watch = false;
  WatchingStack* watching = nullptr;
};

class ClusterTickStepsTest : public ProgramTest {
 protected:
  std::int16_t MakeController() override {
    const GameStartSteps steps{
        .makeController = [] { return new WatchingStackController; },
        .hasWaveOut = [] { return SystemInfo().HasWaveOut(); },
    };
    return GameStart(&gController, steps);
  }
  WatchingStackController& Watching() { return static_cast<WatchingStackController&>(Controller()); }
};

// A cooperative thread that makes one call, started at once.
class CallingThread {
 public:
  explicit CallingThread(void (*call)(ACluster&), ACluster& cluster) : call_(call), cluster_(cluster) {
    thread_ = osCreateThread(
        [](void* self) {
          auto* calling = static_cast<CallingThread*>(self);
          calling->call_(calling->cluster_);
        },
        this, 0x8000, 1);
    if (thread_ != nullptr) osResumeThread(thread_);
  }
  // Whatever the test saw, the call is let finish: the main thread's turn
  // opens what it waits for.
  ~CallingThread() {
    if (thread_ == nullptr) return;
    for (int turn = 0; turn < 1000 && osWaitForObject(thread_, 0) != 0; ++turn) {
      cluster_.MainThreadTurn();
      osSleep(0);
    }
    osDeleteObject(thread_);
  }
  CallingThread(const CallingThread&) = delete;
  CallingThread& operator=(const CallingThread&) = delete;
  bool Started() const { return thread_ != nullptr; }

 private:
  void (*call_)(ACluster&);
  ACluster& cluster_;
  OsThread* thread_ = nullptr;
};

TEST_F(ClusterTickStepsTest, TheStacksIdleStepComesBeforeTheMoviesAndSoundsArePolled) {
  Cluster().UnloadStack(true);
  Watching().watch = true;
  ASSERT_EQ(Cluster().LoadStack(kStarterStackNumber, false), 0);
  WatchingStack& stack = *Watching().watching;
  {
    // Another thread asks for the lantern and for the tone in the
    // foreground: both open at the main thread's poll.
    CallingThread movie(
        [](ACluster& cluster) {
          cluster.GetMovies().GetManager()->GetMovie(kLanternMovie)->Assign(kLanternMovieId, 60, 120, "");
        },
        Cluster());
    CallingThread sound([](ACluster& cluster) { cluster.GetSounds().GetManager()->PlayForeground(kLongTone, 256, 0); },
                        Cluster());
    ASSERT_TRUE(movie.Started() && sound.Started());
    osSleep(0);
    const OpensSeen asked = SeeOpens(Cluster());
    ASSERT_EQ(asked, (OpensSeen{true, true})) << "both wait for the poll";

    TMessage tick;
    tick.code = kEventGameTick;
    Cluster().HandleMessage(&tick);
    ASSERT_EQ(stack.seen.size(), 1u);
    EXPECT_EQ(stack.seen[0], asked) << "the idle step saw both still waiting";
    EXPECT_EQ(SeeOpens(Cluster()), (OpensSeen{false, false})) << "the same tick's poll opened both";
    EXPECT_TRUE(Cluster().GetMovies().GetManager()->FindMovie(kLanternMovie)->IsOpen());
    EXPECT_TRUE(Cluster().GetSounds().GetManager()->GetForegroundSound()->IsOpened());
  }
  Cluster().GetSounds().GetManager()->StopForeground();
}

}  // namespace
}  // namespace game
