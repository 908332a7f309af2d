// The program played to a script that plays a movie to its end, with a
// changed game and a controller that notes on which thread it was asked to
// save and told of activation; the player answers the game's dialogs with
// the keyboard the test gives.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <vector>

#include "app/event_codes.h"
#include "card/card.h"
#include "movies/movie_manager.h"
#include "os/threads/os_threads.h"
#include "parser/command_parser.h"
#include "player_steps_test_support.h"
#include "precheck/game_precheck.h"
#include "program_test_support.h"
#include "script/command.h"
#include "settings/system_info.h"

namespace game::test_support {

// The entrance's lantern, movie code 1, a little over half a second long.
inline constexpr std::int16_t kLanternMovie = 1;

inline bool OnTheMainThread() { return osGetCurrentThread() == osGetMainThread(); }

class WatchedController : public QuarnController {
 public:
  std::int16_t OfferToSaveChanges(std::int16_t ask) override {
    questions.push_back(OnTheMainThread());
    return QuarnController::OfferToSaveChanges(ask);
  }
  std::int16_t HandleMessage(TMessage* message) override {
    if (message->code == kEventActivate || message->code == kEventDeactivate || message->code == kEventSuspend)
      activations.push_back(OnTheMainThread());
    return QuarnController::HandleMessage(message);
  }

  // Whether each was on the main thread, in order.
  std::vector<bool> questions;
  std::vector<bool> activations;
};

// A script's command: the movie played to its end, as opcode 32 plays it.
class PlaysTheLanternToItsEnd : public ACommand {
 public:
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<PlaysTheLanternToItsEnd>(); }
  RunCost Run(ScriptServices& services) override {
    services.Movies().PlayMovieToEnd(kLanternMovie);
    return RunCost::kMayTakeTime;
  }
};

class SessionEndTest : public ProgramTest {
 protected:
  static constexpr int kBoundMs = 3000;

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    player_.emplace(frame_, Keyboard());
    platform::test_hooks::AnswerMessageBoxesByInput(true);
  }
  void TearDown() override {
    platform::test_hooks::AnswerMessageBoxesByInput(false);
    player_.reset();
    ProgramTest::TearDown();
  }
  std::int16_t MakeController() override {
    const GameStartSteps steps{
        .makeController = [] { return new WatchedController; },
        .hasWaveOut = [] { return SystemInfo().HasWaveOut(); },
    };
    return GameStart(&gController, steps);
  }

  virtual PlayerKeyboard& Keyboard() = 0;
  SteppingPlayer& Player() { return *player_; }
  WatchedController& Watched() { return static_cast<WatchedController&>(Controller()); }
  std::int16_t Pending() { return Cluster().Parser().GetPendingCount(); }

  // A changed game, and a script playing the lantern to its end.
  void PlayTheMovieBlocking() {
    Variables().GetValue("doorOpen").Set(1);
    ASSERT_EQ(Controller().IsGameChanged(), 1);
    ASSERT_NE(Cluster().GetStack()->GetCard(), nullptr);
    Cluster().GetStack()->GetCard()->ActivateMlst(kLanternMovie, true);
    Cluster().Parser().Run(ACommandList(std::make_unique<PlaysTheLanternToItsEnd>()), true);
    AMovie* movie = nullptr;
    for (int elapsed = 0; elapsed < kBoundMs && (movie == nullptr || !movie->IsPlaying()); elapsed += 5) {
      ASSERT_TRUE(Play(5));
      AMovieManager* movies = Cluster().GetMovies().GetManager();
      movie = movies != nullptr ? movies->FindMovie(kLanternMovie) : nullptr;
    }
    ASSERT_TRUE(movie != nullptr && movie->IsPlaying()) << "the lantern plays";
    ASSERT_EQ(Pending(), 1) << "the script waits for it";
  }

  // The time until the run loop ends, or -1 past the bound.
  int PlayUntilTheProgramEnds() {
    for (int elapsed = 0; elapsed <= kBoundMs; elapsed += 5)
      if (!Play(5)) return elapsed;
    return -1;
  }

  void ExpectEveryQuestionOnTheMainThread() {
    ASSERT_FALSE(Watched().questions.empty()) << "the player was asked whether to save";
    for (bool onMainThread : Watched().questions) EXPECT_TRUE(onMainThread);
  }

 private:
  std::optional<SteppingPlayer> player_;
};

}  // namespace game::test_support
