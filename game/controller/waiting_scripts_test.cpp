// The player starts a new game, opens a saved game or ends the program while
// a script waits: for a movie it plays to its end, for a movie to open, for
// a sound to open; in the foreground and
// with the program in the background, where the movies and sounds stand
// still. Each ends within two seconds of the test's clock, on the program's
// own controller, cluster, parser and media managers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "cluster/cluster_movies.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "precheck/game_precheck.h"
#include "program_test_support.h"
#include "script/command.h"
#include "script/commands.h"
#include "settings/system_info.h"
#include "win/user.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;
using test_support::ProgramTest;

constexpr int kBoundMs = 2000;
// The tower's pool plays movie code 4 to its end on a click.
constexpr std::int16_t kPoolMovie = 4;
// The entrance card's first movie entry: the lantern, movie code 1.
constexpr std::int16_t kLanternMovie = 1;
// A tone of two seconds.
constexpr std::int16_t kLongTone = 201;

enum class Wait { kMoviePlayedToItsEnd, kMovieOpen, kSoundOpen };
enum class Way { kNewGame, kOpen, kQuit, kWindowClosed, kClosedInTheBackground, kProgramEndsInTheBackground };

struct Case {
  Wait wait;
  Way way;
};

bool InTheBackground(Way way) { return way == Way::kClosedInTheBackground || way == Way::kProgramEndsInTheBackground; }

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  const char* const waits[] = {"MoviePlayedToItsEnd", "MovieOpen", "SoundOpen"};
  const char* const ways[] = {"NewGame", "Open", "Quit", "WindowClosed", "ClosedInTheBackground",
                              "ProgramEndsInTheBackground"};
  return std::string(ways[static_cast<int>(info.param.way)]) + "While" + waits[static_cast<int>(info.param.wait)];
}

// A controller whose player, asked whether to save, declines: quitting
// goes on without a question in the way.
class DecliningController : public QuarnController {
 public:
  std::int16_t OfferToSaveChanges(std::int16_t) override { return kSaveDeclined; }
};

class WaitingScriptTest : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  std::int16_t MakeController() override {
    const GameStartSteps steps{
        .makeController = [] { return new DecliningController; },
        .hasWaveOut = [] { return SystemInfo().HasWaveOut(); },
    };
    return GameStart(&gController, steps);
  }

  AMovie* Movie(std::int16_t code) {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    return movies != nullptr ? movies->FindMovie(code) : nullptr;
  }
  std::int16_t Pending() { return Cluster().Parser().GetPendingCount(); }

  void GoAway() {
    TMessage away;
    away.code = kEventDeactivate;
    Controller().HandleMessage(&away);
    ASSERT_EQ(Controller().IsActive(), 0);
  }

  // The script of the case started and waiting; the program in the
  // background when the way needs it.
  void StartWaiting(const Case& c) {
    const bool away = InTheBackground(c.way);
    switch (c.wait) {
      case Wait::kMoviePlayedToItsEnd: {
        Click(480, 250);  // the lever opens the door
        Click(300, 150);  // the hall
        Click(300, 200);  // the tower
        ASSERT_EQ(CardIndex(), 3);
        hooks::ScriptMouseMove(frame_, 300, 200);
        hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, 300, 200);  // the pool
        hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, 300, 200);
        ASSERT_TRUE(Play(100));
        AMovie* movie = Movie(kPoolMovie);
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(movie->IsPlaying()) << "the pool's movie plays, a second long";
        if (away) GoAway();
        break;
      }
      case Wait::kMovieOpen: {
        // Only the main thread opens movies, and not while the program is
        // away: the open stays asked for.
        ASSERT_TRUE(away);
        GoAway();
        ASSERT_NE(Cluster().GetStack()->GetCard(), nullptr);
        Cluster().GetStack()->GetCard()->ActivateMlst(1, true);
        ASSERT_TRUE(Play(100));
        AMovie* movie = Movie(kLanternMovie);
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(movie->IsOpenPending());
        break;
      }
      case Wait::kSoundOpen:
        // Only the main thread opens sounds, and not while the program is
        // away.
        ASSERT_TRUE(away);
        GoAway();
        Run(std::make_unique<ForeSoundCommand>(kLongTone, 256, 0));
        ASSERT_TRUE(Play(100));
        break;
    }
    if (c.wait != Wait::kSoundOpen) {
      ASSERT_EQ(Pending(), 1) << "the script waits";
    }
    // A changed game: leaving it asks the player, who declines to save.
    Variables().GetValue("doorOpen").Set(1);
  }

  void Run(std::unique_ptr<ACommand> command) {
    Cluster().Parser().Run(
        ACommandList(std::move(command)), true,
        [](std::int16_t*, std::uintptr_t* ended) { *reinterpret_cast<bool*>(*ended) = true; },
        reinterpret_cast<std::uintptr_t>(&listEnded_));
  }

  // Plays in steps of the test's clock until the condition holds or the
  // program ends; the time it took, or -1 past the bound.
  int PlayUntil(const std::function<bool()>& done) {
    for (int elapsed = 0; elapsed <= kBoundMs; elapsed += 5) {
      if (done()) return elapsed;
      if (!Play(5)) return done() ? elapsed : -1;
    }
    return -1;
  }
  // The time until the run loop ends, or -1 past the bound.
  int PlayUntilTheProgramEnds() {
    for (int elapsed = 0; elapsed <= kBoundMs; elapsed += 5)
      if (!Play(5)) return elapsed;
    return -1;
  }

  void ChooseFromTheMenu(std::int16_t id) {
    ASSERT_EQ(
        gMessageQueue->Post(nullptr, gController, kEventMenuCommand, 0, id, Point{0, 0}, 0, 0, kPriorityInput, 0, 0, 0),
        0);
  }

  // The list the test posted has ended (or stopped at an abort).
  bool listEnded_ = false;
};

TEST_P(WaitingScriptTest, EndsWithinTwoSeconds) {
  const Case c = GetParam();
  StartWaiting(c);
  if (HasFatalFailure()) return;
  const bool postedByTheTest = c.wait == Wait::kSoundOpen;
  switch (c.way) {
    case Way::kNewGame: {
      ChooseFromTheMenu(kMenuNewGame);
      const int took =
          PlayUntil([&] { return Pending() == 0 && Variables().GetValue("doorOpen").IsUnset() && CardIndex() == 1; });
      EXPECT_GE(took, 0) << "a new game at its entry card";
      EXPECT_TRUE(Play(400)) << "and it plays on";
      EXPECT_EQ(CardIndex(), 1);
      break;
    }
    case Way::kOpen:
      // Not while a script runs: the command is ignored at once, and the
      // game and its script go on.
      ChooseFromTheMenu(kMenuOpen);
      EXPECT_TRUE(Play(5));
      EXPECT_EQ(Pending(), 1);
      EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
      break;
    case Way::kQuit:
      ChooseFromTheMenu(kMenuQuit);
      EXPECT_GE(PlayUntilTheProgramEnds(), 0);
      EXPECT_EQ(Cluster().GetStack(), nullptr);
      break;
    case Way::kWindowClosed:
    case Way::kClosedInTheBackground:
      PostMessageA(frame_, WM_CLOSE, 0, 0);
      EXPECT_GE(PlayUntilTheProgramEnds(), 0);
      EXPECT_EQ(Cluster().GetStack(), nullptr);
      break;
    case Way::kProgramEndsInTheBackground:
      // The controller goes with the cluster while the script waits.
      delete gController;
      gController = nullptr;
      break;
  }
  if (postedByTheTest && c.way != Way::kOpen) {
    EXPECT_TRUE(listEnded_) << "the script was stopped, not dropped";
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (Way way : {Way::kNewGame, Way::kOpen, Way::kQuit, Way::kWindowClosed})
    cases.push_back({Wait::kMoviePlayedToItsEnd, way});
  for (Way way : {Way::kClosedInTheBackground, Way::kProgramEndsInTheBackground})
    for (Wait wait : {Wait::kMoviePlayedToItsEnd, Wait::kMovieOpen, Wait::kSoundOpen})
      cases.push_back({wait, way});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, WaitingScriptTest, ::testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace game
