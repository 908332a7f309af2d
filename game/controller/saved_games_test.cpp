// Saved games through the running game on the sample world: saved from the
// menu into a file chosen in the file dialog by the player's keys, opened
// again from the menu and from the command line; the failures of saving
// and loading, each leaving the game (and the last good file) as it was;
// the automatic save.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "cluster/auto_save.h"
#include "cluster/save_load.h"
#include "cluster/saved_game_prompts.h"
#include "display/display.h"
#include "menus/menu_bar.h"
#include "player_steps_test_support.h"
#include "program_test_support.h"
#include "testing/child_run_test_support.h"
#include "win/user.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;
using test_support::FindInPlayersFolder;
using test_support::ProgramTest;
using test_support::ScriptedKeyboard;
using test_support::SteppingPlayer;

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SavedGamesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    keyboard_.emplace(frame_);
    player_.emplace(frame_, *keyboard_);
    hooks::ClearMessageBoxesShown();
    hooks::SetMessageBoxAnswer(0);
  }
  void TearDown() override {
    hooks::AnswerMessageBoxesByInput(false);
    hooks::SetMessageBoxAnswer(0);
    player_.reset();
    ProgramTest::TearDown();
  }

  void PressKey(std::uint8_t key, std::uint8_t scan) { player_->PressKey(key, scan); }
  void TypeFileName(const std::string& name) { player_->TypeFileName(name); }
  void Answer(char letter) { player_->Answer(letter); }
  // A menu command whose dialogs and boxes the player answers by the keys.
  bool ChooseWithDialog(std::int16_t command) {
    hooks::AnswerMessageBoxesByInput(true);
    const bool running = ChooseMenuCommand(command);
    hooks::AnswerMessageBoxesByInput(false);
    return running;
  }
  std::string GameFilePath() {
    char path[kFilePathBufferSize] = {};
    if (const FileSpec* file = Controller().GetGameFile()) file->GetFullPath(path);
    return path;
  }
  bool Checked(std::int16_t id) {
    const UINT state = GetMenuState(TApplication::Get()->GetMenuBar()->GetMenu(), static_cast<UINT>(id), MF_BYCOMMAND);
    return (state & MF_CHECKED) != 0;
  }
  // The hall (card 2) with the door open, and variables of every kind.
  void PlayToTheHall() {
    Click(480, 250);  // the lever opens the door
    Click(300, 150);  // through it
    ASSERT_EQ(CardIndex(), 2);
    Variables().GetValue("count").Set(-7);
    Variables().GetValue("big").Set(0x7FFFFFFF);
    Variables().GetValue("neverSet");
    const std::uint8_t words[StateValue::kWordBytes] = {0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 9};
    Variables().GetValue("otherKind").SetWords(words);
    ASSERT_EQ(Controller().GetZipList().Add("tower", 3), 0);
    ASSERT_EQ(Controller().GetZipList().Add("Entrance", 1), 0);
    ChooseMenuCommand(kMenuTransitionsOff);
    ChooseMenuCommand(kMenuWater);
  }
  void ExpectTheHall() {
    EXPECT_EQ(CardIndex(), 2);
    EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
    EXPECT_EQ(Variables().GetValue("count").Get(), -7);
    EXPECT_EQ(Variables().GetValue("big").Get(), 0x7FFFFFFF);
    EXPECT_TRUE(Variables().GetValue("neverSet").IsUnset());
    std::uint8_t words[StateValue::kWordBytes] = {};
    Variables().GetValue("otherKind").GetWords(words);
    EXPECT_EQ(words[7], 3);
    EXPECT_EQ(words[11], 9);
    const std::vector<ZipEntry> zips = Controller().GetZipList().Entries();
    ASSERT_EQ(zips.size(), 2u);
    EXPECT_EQ(zips[0].name, "Entrance");
    EXPECT_EQ(zips[1].name, "tower");
    EXPECT_EQ(zips[1].value, 3);
    // The menu and the display follow the loaded variables.
    EXPECT_EQ(Cluster().GetDisplay()->GetTransitionsEnabled(), 0);
    EXPECT_TRUE(Checked(kMenuTransitionsOff));
    EXPECT_FALSE(Checked(kMenuTransitionsSpeed0));
    EXPECT_EQ(Cluster().GetDisplay()->IsWaterEnabled(), 0);
    EXPECT_FALSE(Checked(kMenuWater));
  }

 private:
  std::optional<ScriptedKeyboard> keyboard_;
  std::optional<SteppingPlayer> player_;
};

TEST_F(SavedGamesTest, SavedFromTheMenuIntoANewFileAndOpenedAgainTheGameIsWhereItWas) {
  PlayToTheHall();
  TypeFileName("first");
  ChooseWithDialog(kMenuSaveAs);
  ASSERT_TRUE(Controller().HasGameFile());
  EXPECT_NE(GameFilePath().find("first.vlm"), std::string::npos) << GameFilePath();
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  // The file is the player's: in the per-user folder, not the program's.
  EXPECT_FALSE(FindInPlayersFolder("first.vlm").empty());
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(VELMOR_PROGRAM_DIR) / "first.vlm"));

  // A new game elsewhere, then Open.
  ChooseMenuCommand(kMenuNewGame);
  ASSERT_EQ(CardIndex(), 1);
  ASSERT_TRUE(Variables().GetValue("count").IsUnset());
  Click(480, 250);  // changed: the offer to save is declined
  Answer('N');
  TypeFileName("first");
  ChooseWithDialog(kMenuOpen);
  Play(400);
  ExpectTheHall();
  EXPECT_EQ(Controller().IsGameChanged(), 0) << "an opened game starts unchanged";
  EXPECT_NE(GameFilePath().find("first.vlm"), std::string::npos);

  // Save (into the game's file, no dialog) keeps what changed since.
  Variables().GetValue("count").Set(12);
  ASSERT_EQ(Controller().IsGameChanged(), 1);
  ChooseMenuCommand(kMenuSave);
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  SavedGame game;
  ASSERT_EQ(SaveLoad().Read(*Controller().GetGameFile(), &game), SaveLoad::LoadResult::kLoaded);
  EXPECT_EQ(game.state->GetValue("count").Get(), 12);
}

TEST_F(SavedGamesTest, DecliningToReplaceSavesNothingAndTheGameStaysChanged) {
  TypeFileName("kept");
  ChooseWithDialog(kMenuSaveAs);
  ASSERT_TRUE(Controller().HasGameFile());
  const std::filesystem::path kept = FindInPlayersFolder("kept.vlm");
  const std::string before = ReadHostFile(kept);
  Click(480, 250);
  ASSERT_EQ(Controller().IsGameChanged(), 1);

  // Save As onto the same name, and No to the replace prompt.
  TypeFileName("kept");
  Answer('N');
  ChooseWithDialog(kMenuSaveAs);
  EXPECT_EQ(Controller().IsGameChanged(), 1);
  EXPECT_EQ(ReadHostFile(kept), before);

  // A game without a file: a new game offers to save it, Yes, the name of
  // the existing file, and No to replacing it: nothing was saved, so the
  // new game does not start and the changed game goes on.
  Controller().OpenGame(std::nullopt);
  Play(400);
  Click(480, 250);
  ASSERT_FALSE(Controller().HasGameFile());
  ASSERT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  Answer('Y');
  TypeFileName("kept");
  Answer('N');
  ChooseWithDialog(kMenuNewGame);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Controller().IsGameChanged(), 1);
  EXPECT_EQ(ReadHostFile(kept), before);
}


TEST_F(SavedGamesTest, TheOldCardsCloseScriptsWriteIntoTheGameLeftNotTheOneLoaded) {
  Click(480, 250);
  Click(300, 150);
  ASSERT_EQ(CardIndex(), 2);
  TypeFileName("hall");
  ChooseWithDialog(kMenuSaveAs);
  ASSERT_TRUE(Controller().HasGameFile());
  ASSERT_EQ(Controller().IsGameChanged(), 0);
  const AStateMgr* left = &Variables();
  TypeFileName("hall");
  ChooseWithDialog(kMenuOpen);
  Play(400);
  ASSERT_NE(&Variables(), left);
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_TRUE(Variables().GetValue("leftHall").IsUnset()) << "the hall was left in the game that was left";
  EXPECT_EQ(Controller().IsGameChanged(), 0);
}

// Files of the tests' own, written where the player's files are not.
class TestFolder {
 public:
  TestFolder() {
    char pattern[] = "/tmp/velmor-saved-games-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~TestFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::string Path(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A saved game of the sample world's hall with the door open, written
// directly (the program's version unless told).
void WriteSavedGame(const std::string& path, std::int32_t stack, std::int32_t card,
                    std::uint32_t version = kVarsRecordVersion) {
  AStateMgr state;
  state.GetValue("CurrentStackID").Set(stack);
  state.GetValue("CurrentCardID").Set(card);
  state.GetValue("doorOpen").Set(1);
  state.GetValue("transitionMode").Set(5000);
  ZipList zips;
  ASSERT_EQ(zips.Init(), 0);
  ASSERT_EQ(zips.Add("hall", 2), 0);
  ASSERT_EQ(SaveLoad(version).Save(FileSpec(path.c_str()), state, zips), 0);
}

TEST_F(SavedGamesTest, ASavedGameThatDoesNotLoadLeavesTheRunningGameAsItWas) {
  TestFolder folder;
  WriteSavedGame(folder.Path("newer.vlm"), 8, 2, kVarsRecordVersion + 1);
  WriteSavedGame(folder.Path("absent-stack.vlm"), 4, 1);  // tstak: its disc is not in the drive
  WriteSavedGame(folder.Path("unknown-stack.vlm"), 12, 1);
  WriteSavedGame(folder.Path("no-card.vlm"), 8, 0);
  std::ofstream(folder.Path("damaged.vlm")) << "not a saved game";
  struct Case {
    const char* file;
    const char* told;  // the message Load shows itself, or none
  };
  Click(480, 250);  // the door open: the game changed
  ASSERT_EQ(Controller().GetZipList().Add("gallery", 4), 0);
  Variables().GetValue("count").Set(5);
  for (const Case& c : {Case{"newer.vlm", "This saved game was made by another version of Velmor and cannot be opened."},
                        Case{"absent-stack.vlm", nullptr}, Case{"unknown-stack.vlm", nullptr},
                        Case{"no-card.vlm", nullptr}, Case{"damaged.vlm", nullptr}, Case{"missing.vlm", nullptr}}) {
    SCOPED_TRACE(c.file);
    hooks::ClearMessageBoxesShown();
    // As the controller loads: the discs are not asked for.
    Controller().Contents().SetPromptsEnabled(0);
    EXPECT_EQ(SaveLoad().Load(FileSpec(folder.Path(c.file).c_str())), 1);
    Controller().Contents().SetPromptsEnabled(1);
    Play(400);
    ASSERT_NE(Cluster().GetStack(), nullptr);
    EXPECT_STREQ(Cluster().GetStack()->GetName(), "astak");
    EXPECT_EQ(CardIndex(), 1);
    EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
    EXPECT_EQ(Variables().GetValue("count").Get(), 5);
    ASSERT_EQ(Controller().GetZipList().Count(), 1u);
    EXPECT_EQ(Controller().IsGameChanged(), 1);
    // Only the newer file is refused with the game's message (a stack
    // whose archives are missing has the contents object's own).
    bool told = false;
    for (const auto& box : hooks::MessageBoxesShown()) told = told || (c.told != nullptr && box.text == c.told);
    EXPECT_EQ(told, c.told != nullptr);
  }
  Click(300, 150);
  EXPECT_EQ(CardIndex(), 2) << "and the game plays on";
}

TEST_F(SavedGamesTest, ASaveThatFailsIsToldAndLeavesTheFileAndTheChangedGameAsTheyWere) {
  TypeFileName("locked");
  ChooseWithDialog(kMenuSaveAs);
  const std::filesystem::path file = FindInPlayersFolder("locked.vlm");
  ASSERT_FALSE(file.empty());
  const std::string before = ReadHostFile(file);
  struct Case {
    const char* what;
    std::function<void()> inject;
    std::function<void()> undo;
    const char* told;
  };
  const std::filesystem::path pending = file.string() + ".saving";
  const Case cases[] = {
      {"the file is read-only",
       [&] { std::filesystem::permissions(file, std::filesystem::perms::owner_read); },
       [&] { std::filesystem::permissions(file, std::filesystem::perms::owner_all); },
       "The saved game could not be replaced: the file is locked or read-only."},
      {"the new file cannot be made", [&] { std::filesystem::create_directories(pending / "inside"); },
       [&] { std::filesystem::remove_all(pending); },
       "The game could not be saved: the disk is full or the file could not be made."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(480, 250);
    ASSERT_EQ(Controller().IsGameChanged(), 1);
    c.inject();
    hooks::ClearMessageBoxesShown();
    ChooseMenuCommand(kMenuSave);
    c.undo();
    ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(hooks::MessageBoxesShown()[0].text, c.told);
    EXPECT_EQ(Controller().IsGameChanged(), 1);
    EXPECT_EQ(ReadHostFile(file), before);
  }
  ChooseMenuCommand(kMenuSave);
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  EXPECT_NE(ReadHostFile(file), before);
}

TEST_F(SavedGamesTest, TheAutomaticSaveIsAnOrdinarySavedGameThatLoadsBack) {
  Click(480, 250);
  Click(300, 150);
  ASSERT_EQ(SaveAutomatically(), 0);
  EXPECT_FALSE(FindInPlayersFolder(kAutoSaveName).empty());
  Click(300, 150);  // on to the tower
  ASSERT_EQ(CardIndex(), 3);
  ASSERT_EQ(Variables().GetValue("leftHall").Get(), 1);
  ASSERT_EQ(LoadAutomaticSave(), 0);
  Play(400);
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_TRUE(Variables().GetValue("leftHall").IsUnset());
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
}

// The program started with a saved game on its command line.
class StartupSavedGameTest : public SavedGamesTest {
 protected:
  std::int16_t MakeController() override {
    WriteSavedGame(folder_.Path("start game.vlm"), 8, 2);
    path_ = "\"" + folder_.Path("start game.vlm") + "\"";
    gCommandLine = path_.c_str();
    return SavedGamesTest::MakeController();
  }
  void TearDown() override {
    gCommandLine = "";
    SavedGamesTest::TearDown();
  }
  TestFolder folder_;
  std::string path_;
};

TEST_F(StartupSavedGameTest, TheGameStartsWhereItWasSavedUnchanged) {
  Play(400);
  EXPECT_EQ(CardIndex(), 2);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Cluster().GetDisplay()->GetTransitionsEnabled(), 0);
  EXPECT_TRUE(Checked(kMenuTransitionsOff));
  ASSERT_EQ(Controller().GetZipList().Count(), 1u);
  EXPECT_TRUE(Controller().HasGameFile());
  EXPECT_EQ(Controller().IsGameChanged(), 0) << "a game loaded at the start is not a changed game";
  EXPECT_TRUE(hooks::MessageBoxesShown().empty());
}

TEST_F(SavedGamesTest, CopyFileSpecCopiesTheWholeFileOverTheDestination) {
  TestFolder folder;
  std::string bytes(70000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(folder.Path("source"), std::ios::binary) << bytes;
  std::ofstream(folder.Path("old"), std::ios::binary) << "an older and longer file than nothing";
  std::ofstream(folder.Path("empty"), std::ios::binary);
  const FileSpec source(folder.Path("source").c_str());
  EXPECT_EQ(CopyFileSpec(FileSpec(folder.Path("new").c_str()), source), 0);
  EXPECT_EQ(ReadHostFile(folder.Path("new")), bytes);
  EXPECT_EQ(CopyFileSpec(FileSpec(folder.Path("old").c_str()), FileSpec(folder.Path("empty").c_str())), 0);
  EXPECT_EQ(ReadHostFile(folder.Path("old")), "");
  EXPECT_NE(CopyFileSpec(FileSpec(folder.Path("other").c_str()), FileSpec(folder.Path("missing").c_str())), 0);
  EXPECT_FALSE(std::filesystem::exists(folder.Path("other")));
}

constexpr char kAutoSaveChildVariable[] = "VELMOR_AUTOSAVE_CHILD";

// A child program saving automatically over and over is killed wherever it
// has got to; its automatic save then still opens and holds a count the
// child had committed, each time.
TEST_F(SavedGamesTest, AnAutomaticSaveKilledAtAnyPointKeepsTheLastCommittedGame) {
  const std::string variable = std::string(kAutoSaveChildVariable) + "=1";

  for (int round = 0; round < 8; ++round) {
    test_support::ChildTestRun child("AutoSaveChild.DISABLED_SavesUntilKilled", variable);
    ASSERT_TRUE(child.started());
    // The child's own per-user folder first, then its commits: a number of
    // them that differs from round to round before the kill.
    std::string folder;
    std::int32_t committed = -1;
    const int wanted = 1 + round % 4;
    int seen = 0;
    std::string line;
    while (seen < wanted && child.ReadLine(line)) {
      if (line.rfind("folder ", 0) == 0) {
        folder = line.substr(7);
      } else if (line.rfind("committed ", 0) == 0) {
        committed = std::atoi(line.c_str() + 10);
        ++seen;
      }
    }
    child.Kill();
    ASSERT_EQ(seen, wanted) << "the child stopped saving in round " << round;
    ASSERT_FALSE(folder.empty());

    std::filesystem::path saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      if (strcasecmp(entry.path().filename().c_str(), kAutoSaveName) == 0) saved = entry.path();
    ASSERT_FALSE(saved.empty()) << "round " << round;
    SavedGame game;
    EXPECT_EQ(SaveLoad().Read(FileSpec(saved.c_str()), &game), SaveLoad::LoadResult::kLoaded) << "round " << round;
    if (game.state != nullptr) {
      EXPECT_GE(game.state->GetValue("count").Get(), committed) << "round " << round;
    }
    // The killed child could not remove its folders.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), ignored);
  }
}

// Run only by the test above, as its child: the program on the sample
// world saving automatically, a count up each time.
using AutoSaveChild = SavedGamesTest;

TEST_F(AutoSaveChild, DISABLED_SavesUntilKilled) {
  if (std::getenv(kAutoSaveChildVariable) == nullptr) GTEST_SKIP();
  std::printf("folder %s\n", std::getenv("XDG_DATA_HOME"));
  std::fflush(stdout);
  for (int i = 0; i < 200; ++i) Variables().GetValue(("v" + std::to_string(i)).c_str()).Set(i);
  for (std::int32_t count = 1;; ++count) {
    Variables().GetValue("count").Set(count);
    ASSERT_EQ(SaveAutomatically(), 0);
    std::printf("committed %d\n", count);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace game
