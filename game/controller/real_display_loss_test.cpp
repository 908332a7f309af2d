// The built program on a real X display (an X server of the test's own)
// whose server is killed while the game is busy with the player: a question
// up while a movie plays, the save dialog up, the menu bar open, a script
// waiting for its movie while the card's water moves, the terminal hanging
// up as the display goes. Wherever the program
// meets the loss (drawing a frame, taking the desktop's events, inside a
// movie's time slice), it ends at once with 1, says so, leaves no process
// behind and keeps the game: its automatic save reads back whole, and no
// half-written save is left beside it.
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "cluster/save_load.h"
#include "real_display_test_support.h"
#include "session/engine_session.h"

namespace game {
// A namespace of its own: this file compiles in a batch with the other
// tests of the program.
namespace real_display_loss {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::test_hooks::XvfbServer;
using test_support::GameOnDisplay;
using test_support::LitIn;
using test_support::Placed;
using test_support::PlaceOn;
using test_support::PlayerOnDisplay;
using test_support::Probe;
using test_support::RunningProgram;
using test_support::Snapshot;

constexpr XvfbServer::Screen kDisplay{640, 480, 24};
constexpr char kSaveQuestion[] = "Do you want to save the changes to your game?";

// The files of that name under the folder, whatever their case.
std::vector<fs::path> FilesNamed(const fs::path& folder, const char* name) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (strcasecmp(entry.path().filename().c_str(), name) == 0) found.push_back(entry.path());
  return found;
}

// The server goes away now: the program ends within moments, saying so, and
// its automatic save is a whole saved game of a card.
void ExpectTheGameKeptAsTheDisplayGoes(GameOnDisplay& game, const char* what) {
  RunningProgram& program = game.program();
  ASSERT_TRUE(program.running()) << what << "\n" << program.Errors();
  game.server().Kill();
  ASSERT_TRUE(test_support::EndsSayingItsDisplayWent(program)) << what;
  const std::string errors = program.Errors();
  EXPECT_EQ(program.status(), 1) << what << "\n" << errors;
  EXPECT_EQ(errors.find("lock order"), std::string::npos) << what << "\n" << errors;
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(program.GroupRemains()) << what << ": a process the program started outlives it";

  const fs::path players = game.folder() / "XDG_DATA_HOME";
  EXPECT_TRUE(FilesNamed(players, "AutoSave.VLM.saving").empty()) << what << ": a save was cut short";
  const std::vector<fs::path> saves = FilesNamed(players, "AutoSave.VLM");
  ASSERT_EQ(saves.size(), 1u) << what << ": the game was not kept\n" << errors;
  const vorlak::EngineSession engine;
  ASSERT_EQ(engine.failure(), "");
  SavedGame saved;
  ASSERT_EQ(SaveLoad(kVarsRecordVersion).Read(FileSpec(saves.front().c_str()), &saved), SaveLoad::LoadResult::kLoaded)
      << what << ": the automatic save does not read back";
  EXPECT_GT(saved.state->GetValue("CurrentCardID").Get(), 0) << what;
  EXPECT_GT(saved.state->GetValue("CurrentStackID").Get(), 0) << what;
}

// The pointer up against the display's top edge and a click: the menu
// bar, over the black band above the picture.
void OpenTheMenuBar(GameOnDisplay& game, PlayerOnDisplay& player, const Placed& placed) {
  constexpr int kMenuBarHeight = 19;
  ASSERT_EQ(Probe(game.server(), {"top-edge-click", std::to_string(kDisplay.width / 2)}), 0);
  ASSERT_TRUE(player.WaitUntil(
      [&] {
        return LitIn(Snapshot(game.server(), game.folder()), placed.x, placed.y, kDisplay.width / 2 - 40,
                     placed.y + kMenuBarHeight * placed.factor) > 0;
      },
      20s))
      << "no menu bar\n"
      << game.program().Errors();
}

// The entrance's lever pulled: the game changed, and the door is open.
void PullTheLever(GameOnDisplay& game, PlayerOnDisplay& player) {
  ASSERT_TRUE(player.GoTo(480, 250)) << "the lever opens the door\n" << game.program().Errors();
}

// Through the open door and the hall to the tower, whose water moves all
// the while (a movie of the card).
void GoToTheTower(GameOnDisplay& game, PlayerOnDisplay& player) {
  PullTheLever(game, player);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(player.GoTo(300, 150)) << "the hall\n" << game.program().Errors();
  ASSERT_TRUE(player.GoTo(300, 200)) << "the tower\n" << game.program().Errors();
}

// The desktop ends the session: the game, changed, asks whether to save, in
// its own box.
void EndTheSession(GameOnDisplay& game) {
  game.program().Signal(SIGTERM);
  ASSERT_TRUE(game.program().WaitForError(kSaveQuestion, 10s)) << game.program().Errors();
}

// The part of the view where a movie plays changes.
bool PlaysIn(PlayerOnDisplay& player, int left, int top, int right, int bottom) {
  const test_support::Screen before = player.View();
  return player.WaitUntil(
      [&] { return test_support::DifferingIn(before, player.View(), left, top, right, bottom) > 0; }, 10s);
}

// A click at the point plays a short movie over the part of the view, which
// then shows its last frame: the part differs from what it showed before
// the click (a loaded machine may read the view only after the movie's
// end). A click the game ignored (its scripts still running) is given
// again.
bool ClickPlaysIn(PlayerOnDisplay& player, int x, int y, int left, int top, int right, int bottom) {
  const test_support::Screen before = player.View();
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!player.Click(x, y)) return false;
    if (player.WaitUntil([&] { return test_support::DifferingIn(before, player.View(), left, top, right, bottom) > 0; },
                         10s))
      return true;
  }
  return false;
}

// The session ends while the tower's water moves.
TEST(RealDisplayLossTest, WhileTheGameAsksWhetherToSaveAtTheTower) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  PlayerOnDisplay player(game, PlaceOn(kDisplay, false));
  GoToTheTower(game, player);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(PlaysIn(player, 0, 0, 608, 392)) << "the water stands still";
  EndTheSession(game);
  if (HasFatalFailure()) return;
  game.program().WaitForEnd(1s);
  ExpectTheGameKeptAsTheDisplayGoes(game, "the question up, the tower's water moving");
}

// The entrance's lantern, clicked, plays its flame over (60, 120)-(120, 210)
// of the picture.
TEST(RealDisplayLossTest, WhileTheGameAsksWhetherToSaveAsTheLanternPlays) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  PlayerOnDisplay player(game, PlaceOn(kDisplay, false));
  PullTheLever(game, player);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(player.StillFor(1s));
  ASSERT_TRUE(ClickPlaysIn(player, 90, 160, 60, 120, 120, 210)) << "the lantern's flame\n" << game.program().Errors();
  EndTheSession(game);
  if (HasFatalFailure()) return;
  ExpectTheGameKeptAsTheDisplayGoes(game, "the question up, the lantern playing");
}

TEST(RealDisplayLossTest, WhileTheSaveDialogWaitsForAName) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  PlayerOnDisplay player(game, PlaceOn(kDisplay, false));
  PullTheLever(game, player);
  if (HasFatalFailure()) return;
  EndTheSession(game);
  if (HasFatalFailure()) return;
  const test_support::Screen question = player.View();
  ASSERT_EQ(Probe(game.server(), {"key", "y"}), 0);
  ASSERT_TRUE(player.WaitUntil([&] { return test_support::Differing(question, player.View()) > 0; }, 10s))
      << "no save dialog\n"
      << game.program().Errors();
  ExpectTheGameKeptAsTheDisplayGoes(game, "the save dialog up");
}

TEST(RealDisplayLossTest, WhileTheMenuBarIsOpen) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  const Placed placed = PlaceOn(kDisplay, false);
  PlayerOnDisplay player(game, placed);
  OpenTheMenuBar(game, player, placed);
  if (HasFatalFailure()) return;
  ExpectTheGameKeptAsTheDisplayGoes(game, "the menu bar open");
}

// The terminal the program was started from is a window on that display:
// it goes with the display and hangs up the program (told by the kernel and
// by the shell), often just before the program meets the loss. The hangup
// neither ends the changed game unsaved nor cuts its save short.
TEST(RealDisplayLossTest, AsTheTerminalOnTheDisplayHangsUp) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  PlayerOnDisplay player(game, PlaceOn(kDisplay, false));
  PullTheLever(game, player);
  if (HasFatalFailure()) return;
  game.program().Signal(SIGHUP);
  game.program().Signal(SIGHUP);
  ExpectTheGameKeptAsTheDisplayGoes(game, "the terminal hung up");
}

// At the tower's pool, whose flame plays to its end before the script goes
// on.
TEST(RealDisplayLossTest, WhileAScriptWaitsForItsMovie) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  PlayerOnDisplay player(game, PlaceOn(kDisplay, false));
  GoToTheTower(game, player);
  if (HasFatalFailure()) return;
  game.program().WaitForEnd(1s);
  ASSERT_TRUE(player.Click(300, 200));
  game.program().WaitForEnd(300ms);
  ExpectTheGameKeptAsTheDisplayGoes(game, "a script waiting for the pool's flame");
}

// The game cannot be written as the display goes (where the new save is
// written before it replaces the old one, a folder stands that no file can
// be made over): the program still ends at once, and the automatic save of
// an earlier session, the player's game as that one ended, is left as it
// was. No "undo" follows in this session that could take it for the game
// as it stood.
TEST(RealDisplayLossTest, AGameThatCannotBeSavedAsTheDisplayGoesLeavesTheEarlierSaveAsItWas) {
  GameOnDisplay game(kDisplay);
  ASSERT_TRUE(game.Started());
  RunningProgram& program = game.program();
  const fs::path overlay = game.folder() / "XDG_DATA_HOME" / "velmor";
  const fs::path earlier = overlay / "AutoSave.VLM";
  constexpr char kEarlierGame[] = "the game as an earlier session ended";
  fs::create_directories(overlay / "AutoSave.VLM.saving" / "inside");
  ASSERT_TRUE(std::ofstream(earlier, std::ios::binary) << kEarlierGame);

  game.server().Kill();
  ASSERT_TRUE(test_support::EndsSayingItsDisplayWent(program));
  EXPECT_EQ(program.status(), 1) << program.Errors();
  ASSERT_TRUE(fs::exists(earlier)) << "the earlier game was thrown away\n" << program.Errors();
  std::ifstream kept(earlier, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, kEarlierGame);
}

}  // namespace real_display_loss
}  // namespace game
