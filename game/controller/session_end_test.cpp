// The desktop ends the session (SIGTERM, a log-out; or SIGHUP, the terminal
// the program was started from gone) or takes the program to the background
// while a script plays a movie to its end: the game hears of it on its main
// thread, never inside the script's wait. Asked whether
// to save, the player answers "Yes" in the game's own box, names the file
// in the game's save dialog, the game is saved there and the program ends.
// On the null desktop; the same end of the session on the SDL desktop, in
// an X server of the test's own, is in session_end_x_test.cpp.
#include <string>
#include <vector>

#include "session_end_test_support.h"

namespace game {
namespace {

using test_support::FindInPlayersFolder;
using test_support::ScriptedKeyboard;
using test_support::SessionEndTest;

class NullDesktopSessionEndTest : public SessionEndTest {
 protected:
  test_support::PlayerKeyboard& Keyboard() override {
    if (!keyboard_) keyboard_.emplace(frame_);
    return *keyboard_;
  }

 private:
  std::optional<ScriptedKeyboard> keyboard_;
};

// How the session ends: the desktop's termination, or the hangup of the
// terminal the program was started from, told twice (by the kernel and by
// the shell), with no terminal left to ask on.
struct SessionEnding {
  const char* name;
  const char* file;  // where the player saves
  std::vector<int> signals;
};

class SessionEndingTest : public NullDesktopSessionEndTest, public ::testing::WithParamInterface<SessionEnding> {};

TEST_P(SessionEndingTest, DuringAScriptsMovieItAsksOnTheMainThreadAndYesSaves) {
  const std::string file = GetParam().file;
  Player().Answer('Y');
  Player().TypeFileName(file);
  PlayTheMovieBlocking();
  if (HasFatalFailure()) return;
  for (const int signal : GetParam().signals) std::raise(signal);
  // The script's turn comes first: its wait looks at the messages.
  osYield();
  EXPECT_GE(PlayUntilTheProgramEnds(), 0) << "the session ends";
  EXPECT_TRUE(Player().OutOfSteps()) << "the game's own box and dialog took the player's answers";
  EXPECT_FALSE(FindInPlayersFolder(file + ".vlm").empty()) << "saved where the player said";
  ExpectEveryQuestionOnTheMainThread();
}

INSTANTIATE_TEST_SUITE_P(Endings, SessionEndingTest,
                         ::testing::Values(SessionEnding{"Terminated", "loggedout", {SIGTERM}},
                                           SessionEnding{"HungUp", "hungup", {SIGHUP, SIGHUP}}),
                         [](const ::testing::TestParamInfo<SessionEnding>& info) { return info.param.name; });

TEST_F(NullDesktopSessionEndTest, GoingToTheBackgroundDuringAScriptsMovieReachesTheGameOnTheMainThread) {
  PlayTheMovieBlocking();
  if (HasFatalFailure()) return;
  platform::test_hooks::ScriptFocus(frame_, false);
  osYield();
  ASSERT_TRUE(Play(50));
  EXPECT_EQ(Controller().IsActive(), 0) << "the game went to the background";
  ASSERT_FALSE(Watched().activations.empty());
  for (bool onMainThread : Watched().activations) EXPECT_TRUE(onMainThread);
  EXPECT_EQ(Pending(), 1) << "the script still waits for its movie";
}

}  // namespace
}  // namespace game
