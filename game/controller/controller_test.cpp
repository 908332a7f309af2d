// The game controller and the cluster in the program on the sample world:
// the start, new games, the menu commands, activation, quitting, the stacks
// and the tick; and the controller's small tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "cluster/cluster_movies.h"
#include "cursors/cursor_manager.h"
#include "display/display.h"
#include "file/file.h"
#include "menus/menu_bar.h"
#include "os/os.h"
#include "parser/command_parser.h"
#include "precheck/game_precheck.h"
#include "program_test_support.h"
#include "res/res.h"
#include "script/command.h"
#include "script/commands.h"
#include "settings/system_info.h"
#include "stack_table.h"
#include "startup_game_path.h"
#include "testing/game_test_support.h"
#include "utilities/game_media.h"
#include "win/user.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;
using test_support::ProgramTest;
using test_support::ReportRecorder;

TEST(StartupGamePathTest, TheWholeLineIsThePathWithoutItsQuotesOrOuterBlanks) {
  struct Case {
    const char* line;
    const char* path;
  };
  for (const Case& c :
       {Case{nullptr, ""}, Case{"", ""}, Case{"   ", ""}, Case{"game.vlm", "game.vlm"},
        Case{"  My Games\\first save.vlm  ", "My Games\\first save.vlm"},
        Case{"\"My Games\\first save.vlm\"", "My Games\\first save.vlm"},
        Case{" \"saves\\a b.vlm\" ", "saves\\a b.vlm"}, Case{"\"unclosed path.vlm", "unclosed path.vlm"}}) {
    EXPECT_EQ(StartupGamePath(c.line), c.path) << (c.line != nullptr ? c.line : "(null)");
  }
}

TEST(StackTableTest, NumbersAndNamesOfTheEightStacks) {
  const char* const names[] = {"ostak", "pstak", "rstak", "tstak", "bstak", "gstak", "jstak", "astak"};
  for (std::int16_t number = 1; number <= 8; ++number) {
    EXPECT_STREQ(StackNameOf(number), names[number - 1]);
    EXPECT_EQ(StackNumberOf(names[number - 1]), number);
  }
  EXPECT_EQ(StackNameOf(0), nullptr);
  EXPECT_EQ(StackNameOf(9), nullptr);
  EXPECT_EQ(StackNumberOf("JSTAK"), 7) << "without regard to case";
  EXPECT_EQ(StackNumberOf("STAK STARTER"), 0);
  // By name the starter's own name makes nothing; the starter name makes it.
  EXPECT_EQ(StackNumberMadeByName("astak"), 0);
  EXPECT_EQ(StackNumberMadeByName("stak starter"), 8);
  EXPECT_EQ(StackNumberMadeByName("gStak"), 6);
  EXPECT_EQ(StackNumberMadeByName("xstak"), 0);
  EXPECT_EQ(StackNumberMadeByName(nullptr), 0);
}

// Whether a menu item is checked, greyed.
struct ItemState {
  bool checked;
  bool greyed;
};
ItemState MenuItem(std::int16_t id) {
  const TMenuBar* menuBar = TApplication::Get()->GetMenuBar();
  const UINT state = GetMenuState(menuBar->GetMenu(), static_cast<UINT>(id), MF_BYCOMMAND);
  return ItemState{(state & MF_CHECKED) != 0, (state & (MF_GRAYED | MF_DISABLED)) != 0};
}

using ControllerTest = ProgramTest;

TEST_F(ControllerTest, TheGameStartsAtTheEntryCardUnchangedWithTheMenuOfANewGame) {
  EXPECT_EQ(Cluster().GetStack()->GetName(), std::string("astak"));
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Controller().IsGameChanged(), 0) << "the entry card's scripts ran, then the game was clean";
  EXPECT_EQ(Variables().GetValue("CurrentStackID").Get(), 8);
  struct Variable {
    const char* name;
    std::int32_t value;
  };
  for (const Variable& v : {Variable{"transitionsEnabled", 1}, Variable{"transitionMode", 5001},
                            Variable{"waterEnabled", 1}, Variable{"VelmorAmbients", 1}, Variable{"aZip", 0}})
    EXPECT_EQ(Variables().GetValue(v.name).Get(), v.value) << v.name;
  struct Item {
    std::int16_t id;
    bool checked;
    bool greyed;
  };
  // The sample player has the game's 640 x 480 screen.
  for (const Item& item :
       {Item{5000, false, false}, Item{5001, true, false}, Item{5002, false, false}, Item{5004, true, false},
        Item{6000, true, false}, Item{5006, false, false}, Item{5005, true, false}, Item{1002, false, false},
        Item{1003, false, false}, Item{1004, false, false}, Item{6002, false, false}, Item{1005, false, false}}) {
    const ItemState state = MenuItem(item.id);
    EXPECT_EQ(state.checked, item.checked) << item.id;
    EXPECT_EQ(state.greyed, item.greyed) << item.id;
  }
  char title[64] = "";
  GetWindowTextA(frame_, title, sizeof title);
  EXPECT_STREQ(title, "Velmor");
}

TEST_F(ControllerTest, NewGameFromTheMenuStartsAgainAtTheEntryCardWithNewVariables) {
  Click(480, 250);  // the lever opens the door
  Click(300, 150);  // through it
  ASSERT_EQ(CardIndex(), 2);
  ASSERT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Controller().IsGameChanged(), 1);
  const AStateMgr* before = &Variables();

  // The changed game is not saved.
  hooks::SetMessageBoxAnswer(IDNO);
  ChooseMenuCommand(kMenuNewGame);
  hooks::SetMessageBoxAnswer(0);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_NE(&Variables(), before);
  EXPECT_TRUE(Variables().GetValue("doorOpen").IsUnset());
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  EXPECT_EQ(Controller().GetZipList().Count(), 0u);
  Click(300, 150);
  EXPECT_EQ(CardIndex(), 1) << "the door is closed again";
}

// A command that keeps the stack it started under across a sleep and reads
// it afterwards, as an external command's waiting loop does.
class HoldsStackCommand : public ACommand {
 public:
  explicit HoldsStackCommand(std::string* seen) : seen_(seen) {}
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<HoldsStackCommand>(*this); }
  RunCost Run(ScriptServices& services) override {
    const AStack* stack = ACluster::Get()->GetStack();
    services.Parser().Sleep(60000);
    *seen_ = stack->GetName();
    return RunCost::kMayTakeTime;
  }

 private:
  std::string* seen_;
};

TEST_F(ControllerTest, NewGameWhileACommandRunsStopsItBeforeTheStackGoes) {
  std::string seen;
  Cluster().Parser().Run(ACommandList(std::make_unique<HoldsStackCommand>(&seen)), true);
  Play(100);
  ASSERT_EQ(Cluster().Parser().GetPendingCount(), 1) << "the command sleeps";
  ChooseMenuCommand(kMenuNewGame);
  EXPECT_EQ(seen, "astak") << "the command ended with its stack still there";
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Cluster().Parser().GetPendingCount(), 0);
}

TEST_F(ControllerTest, AGoToStackNamingTheCurrentStackKeepsItAndGoesToTheCard) {
  const AStack* stack = Cluster().GetStack();
  const std::int32_t hallId = stack->RemapIndexToID(2);
  ASSERT_NE(hallId, 0);
  Cluster().Parser().Run(ACommandList(GoStackCommand::ByNumber(8, hallId)), true);
  Play(400);
  EXPECT_EQ(Cluster().GetStack(), stack);
  EXPECT_EQ(CardIndex(), 2);
  // By the name no stack is made by: still the stack that is there.
  EXPECT_EQ(Cluster().LoadStack("ASTAK", false), 0);
  EXPECT_EQ(Cluster().GetStack(), stack);
  EXPECT_EQ(CardIndex(), 2);
}

// Holds an archive file's lock on a cooperative thread of its own, so that a
// resource load from that archive waits for it; once told, it lets go after
// a few more turns.
struct TeardownArchiveLock {
  OsThread* thread = nullptr;
  FileHandle* file = nullptr;
  bool holding = false;
  bool released = false;
  bool letGo = false;
  int turnsAfterLetGo = 3;

  TeardownArchiveLock() = default;
  TeardownArchiveLock(const TeardownArchiveLock&) = delete;
  TeardownArchiveLock& operator=(const TeardownArchiveLock&) = delete;
  // A thread still holding (a test that stopped early) goes, and its hold
  // with it.
  ~TeardownArchiveLock() {
    letGo = true;
    if (thread != nullptr) osDeleteObject(thread);
  }

  bool Start(FileHandle* archiveFile) {
    file = archiveFile;
    thread = osCreateThread(&Hold, this, 0x8000, 1);
    return thread != nullptr && osResumeThread(thread) == 0;
  }

  static void Hold(void* self) {
    auto& lock = *static_cast<TeardownArchiveLock*>(self);
    lock.holding = fileLock(lock.file, -1) == 0;
    while (!lock.letGo || lock.turnsAfterLetGo-- > 0) osSleep(0);
    if (lock.holding) fileUnlock(lock.file);
    lock.holding = false;
    lock.released = true;
  }
};

// The game ends while the script thread is inside the load of the next
// card's record, waiting for the archive: the script is stopped before the
// stack (and with it the archive) goes, and its list ends.
TEST_F(ControllerTest, EndingTheGameWhileACardsRecordLoadsStopsTheScriptBeforeTheStackGoes) {
  ASSERT_EQ(Cluster().Parser().GetPendingCount(), 0);
  TeardownArchiveLock lock;
  const ResRef record = resFindById(ResTypeFromText("CARD"), 2, 0);
  ASSERT_NE(record, 0u);
  FileHandle* archive = nullptr;
  ASSERT_EQ(resGetFileLocation(record, &archive, nullptr, nullptr), 0);
  ASSERT_TRUE(lock.Start(archive));
  Play(100);
  ASSERT_TRUE(lock.holding);

  bool listEnded = false;
  Cluster().Parser().Run(
      ACommandList(std::make_unique<GotoCommand>(2)), true,
      [](std::int16_t*, std::uintptr_t* ended) { *reinterpret_cast<bool*>(*ended) = true; },
      reinterpret_cast<std::uintptr_t>(&listEnded));
  Play(400);
  ASSERT_EQ(Cluster().Parser().GetPendingCount(), 1) << "the load waits for the archive";

  lock.letGo = true;
  delete gController;
  gController = nullptr;
  EXPECT_TRUE(lock.released);
  EXPECT_TRUE(listEnded) << "the script was stopped, not dropped with its thread";
}

// Every stack of the sample world opens: a stack that cannot be made is
// one of no number or name.
TEST_F(ControllerTest, AStackThatCannotBeMadeIsReportedAndLeavesNoStackUntilANewGame) {
  struct Case {
    std::int16_t number;
    const char* name;
    const char* place;
    const char* message;
  };
  for (const Case& c : {Case{0, nullptr, "ACluster::LoadStack(tShort)", "Bad stackNum"},
                        Case{12, nullptr, "ACluster::LoadStack(tShort)", "no stack"},
                        Case{0, "zstak", "ACluster::LoadStack(tString)", "no stack"}}) {
    const ReportRecorder reports;
    const std::int16_t result =
        c.name != nullptr ? Cluster().LoadStack(c.name, true) : Cluster().LoadStack(c.number, true);
    EXPECT_EQ(result, 1) << c.message;
    EXPECT_EQ(Cluster().GetStack(), nullptr) << c.message;
    EXPECT_TRUE(reports.Has(c.place, c.message)) << c.message;
    Play(100);  // ticks and clicks without a stack
    Click(300, 150);
    ASSERT_EQ(Controller().NewGame(), 0);
    Play(200);
    EXPECT_EQ(CardIndex(), 1) << c.message;
  }
}

TEST_F(ControllerTest, TheMenuCommandsSetTheDisplayTheVariablesAndTheirChecks) {
  ADisplay& display = *Cluster().GetDisplay();
  ChooseMenuCommand(kMenuTransitionsOff);
  EXPECT_EQ(display.GetTransitionsEnabled(), 0);
  EXPECT_EQ(Variables().GetValue("transitionMode").Get(), 5000);
  EXPECT_TRUE(MenuItem(5000).checked);
  EXPECT_FALSE(MenuItem(5001).checked);
  ChooseMenuCommand(kMenuTransitionsSpeed2);
  EXPECT_EQ(display.GetTransitionsEnabled(), 1);
  EXPECT_EQ(display.GetTransitionSpeed(), 2);
  EXPECT_TRUE(MenuItem(5003).checked);
  EXPECT_FALSE(MenuItem(5000).checked);

  for (const bool on : {false, true}) {
    ChooseMenuCommand(kMenuWater);
    EXPECT_EQ(display.IsWaterEnabled() != 0, on);
    EXPECT_EQ(Variables().GetValue("waterEnabled").Get(), on ? 1 : 0);
    EXPECT_EQ(MenuItem(5004).checked, on);
    ChooseMenuCommand(kMenuAmbients);
    EXPECT_EQ(Variables().GetValue("VelmorAmbients").Get(), on ? 1 : 0);
    EXPECT_EQ(MenuItem(6000).checked, on);
    ChooseMenuCommand(kMenuZip);
    EXPECT_EQ(Variables().GetValue("aZip").Get(), on ? 0 : 1);
    EXPECT_EQ(MenuItem(5006).checked, !on);
  }

  // The screen-size choice is the player's, for the next start.
  hooks::ClearMessageBoxesShown();
  ChooseMenuCommand(kMenuScreenSize);
  EXPECT_TRUE(Controller().GetUserFile().GetBool("ScreenInfo", "fKeepUserRes"));
  EXPECT_FALSE(MenuItem(5005).checked);
  ChooseMenuCommand(kMenuScreenSize);
  EXPECT_FALSE(Controller().GetUserFile().GetBool("ScreenInfo", "fKeepUserRes"));
  EXPECT_TRUE(MenuItem(5005).checked);
  EXPECT_EQ(hooks::MessageBoxesShown().size(), 2u);

  // None of them is a change of the game's own.
  EXPECT_EQ(CardIndex(), 1);
}

TEST_F(ControllerTest, AfterALoadedGameTheMenuAndTheDisplayFollowItsVariables) {
  Variables().GetValue("transitionMode").Set(5000);
  Variables().GetValue("waterEnabled").Set(0);
  Variables().GetValue("aZip").Set(1);
  Controller().DoAfterLoadGame();
  EXPECT_EQ(Cluster().GetDisplay()->GetTransitionsEnabled(), 0);
  EXPECT_EQ(Cluster().GetDisplay()->GetTransitionSpeed(), 2);
  EXPECT_TRUE(MenuItem(5000).checked);
  EXPECT_FALSE(MenuItem(5001).checked);
  EXPECT_EQ(Cluster().GetDisplay()->IsWaterEnabled(), 0);
  EXPECT_FALSE(MenuItem(5004).checked);
  EXPECT_TRUE(MenuItem(5006).checked);
}

// Counts what the controller asks of the movies.
class CountingMedia : public GameMedia {
 public:
  void PauseAllMovies() override {
    ++pauses;
    if (!enabled) ++whileOff;
  }
  void ResumeAllMovies() override {
    ++resumes;
    if (!enabled) ++whileOff;
  }
  void EnableMovies(bool enable) override { enabled = enable; }
  void SuspendForeground() override {}
  void ResumeForeground() override {}
  BlockingMovie* FindMovie(std::int16_t) override { return nullptr; }
  std::uint32_t CurrentForegroundSound() override { return 0; }
  bool IsForegroundPlaying(std::uint32_t) override { return false; }
  int pauses = 0;
  int resumes = 0;
  bool enabled = true;
  // Pauses and resumes asked while playback was off (they would do nothing).
  int whileOff = 0;
};

TEST_F(ControllerTest, ActivationAndTheMenuBarPauseAndResumeTheMoviesOnce) {
  CountingMedia media;
  GameMedia* previous = SetGameMedia(&media);
  struct Step {
    std::int16_t code;
    bool active;
    bool paused;
    int pauses;
    int resumes;
    bool enabled;
  };
  // The menu bar pauses; a deactivation meanwhile does not pause again, and
  // the reactivation resumes once. A menu bar shown while inactive changes
  // nothing. Playback is off while the program is in the background: the
  // pause comes before it goes off, and it is on again before the resume.
  for (const Step& s :
       {Step{kEventMenusShown, true, true, 1, 0, true}, Step{kEventDeactivate, false, true, 1, 0, false},
        Step{kEventMenusHidden, false, true, 1, 0, false}, Step{kEventResume, true, false, 1, 1, true},
        Step{kEventDeactivate, false, true, 2, 1, false}, Step{kEventMenusShown, false, true, 2, 1, false},
        Step{kEventResume, true, false, 2, 2, true}, Step{kEventMenusHidden, true, false, 2, 2, true}}) {
    TMessage message;
    message.code = s.code;
    Controller().HandleMessage(&message);
    EXPECT_EQ(Controller().IsActive() != 0, s.active) << s.code;
    EXPECT_EQ(Controller().AreMoviesPaused() != 0, s.paused) << s.code;
    EXPECT_EQ(media.pauses, s.pauses) << s.code;
    EXPECT_EQ(media.resumes, s.resumes) << s.code;
    EXPECT_EQ(media.enabled, s.enabled) << s.code;
  }
  EXPECT_EQ(media.whileOff, 0);
  SetGameMedia(previous);
}

TEST_F(ControllerTest, TheGamesMoviePlaybackIsOffWhileTheProgramIsInTheBackground) {
  AMovieManager* movies = Cluster().GetMovies().GetManager();
  ASSERT_NE(movies, nullptr);
  TMessage message;
  message.code = kEventDeactivate;
  Controller().HandleMessage(&message);
  EXPECT_FALSE(movies->IsEnabled());
  message.code = kEventResume;
  Controller().HandleMessage(&message);
  EXPECT_TRUE(movies->IsEnabled());
}

// A controller whose player answers the offer to save as the test says.
class AnsweringController : public QuarnController {
 public:
  std::int16_t OfferToSaveChanges(std::int16_t) override {
    ++offers;
    return answer;
  }
  int offers = 0;
  std::int16_t answer = kSaveCancelled;
};

class QuitTest : public ProgramTest {
 protected:
  std::int16_t MakeController() override {
    const GameStartSteps steps{
        .makeController = [] { return new AnsweringController; },
        .hasWaveOut = [] { return SystemInfo().HasWaveOut(); },
    };
    return GameStart(&gController, steps);
  }
  AnsweringController& Answering() { return static_cast<AnsweringController&>(Controller()); }
};

TEST_F(QuitTest, ANewGameIsUnchangedUntilThePlayerChangesIt) {
  Click(480, 250);  // the lever: the game changed
  ASSERT_EQ(Controller().IsGameChanged(), 1);
  // The new game's own start (its stack's first variables, the go-to to the
  // entry card and what that card's scripts set, still to run) is nobody's
  // change: quitting meanwhile must not ask to save it.
  ASSERT_EQ(Controller().NewGame(), 0);
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  Cluster().GetStateMgr()->GetValue("count").Set(5);  // as a script of the start would
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  Controller().ShutDown();
  EXPECT_EQ(Answering().offers, 0);
}

TEST_F(QuitTest, ANewGameOnceStartedMarksThePlayersChanges) {
  ASSERT_EQ(Controller().NewGame(), 0);
  EXPECT_TRUE(Play(400));
  EXPECT_EQ(Controller().IsGameChanged(), 0);
  Click(480, 250);  // the lever
  EXPECT_EQ(Controller().IsGameChanged(), 1) << "the start's wait ends with its clean-game command";
}

TEST_F(QuitTest, QuittingAChangedGameAsksFirstAndCancelLeavesTheGameAsItWas) {
  Click(480, 250);  // the lever: the game changed
  ASSERT_EQ(Controller().IsGameChanged(), 1);
  const AStack* stack = Cluster().GetStack();

  // Shutting down asks before anything goes; from the menu, then by closing
  // the window: each asks once, and Cancel keeps the game.
  Controller().ShutDown();
  EXPECT_EQ(Answering().offers, 1);
  EXPECT_EQ(Cluster().GetStack(), stack);
  ChooseMenuCommand(kMenuQuit);
  EXPECT_EQ(Answering().offers, 2);
  PostMessageA(frame_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(Play(400)) << "the game runs on";
  EXPECT_EQ(Answering().offers, 3);
  EXPECT_NE(application_->GetMainWindow(), nullptr);
  EXPECT_EQ(Cluster().GetStack(), stack);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  EXPECT_EQ(Controller().IsGameChanged(), 1);
  Click(300, 150);
  EXPECT_EQ(CardIndex(), 2) << "and plays on";

  // Not saving quits, asking no more.
  Answering().answer = kSaveDeclined;
  EXPECT_FALSE(ChooseMenuCommand(kMenuQuit)) << "the run loop ended";
  EXPECT_EQ(Answering().offers, 4);
  EXPECT_EQ(Cluster().GetStack(), nullptr);
}

// The program still starting: the new game's entry card opens on the parser
// thread, and its open script waits for its background sound, which only
// the main thread's poll opens. The clock stands still, so no tick comes to
// open it: a quit in this state must open it itself to stop the script.
class StartingQuitTest : public QuitTest {
 protected:
  // Nor does an idle pass open it, as when input comes on every pass.
  void SetUp() override {
    test_hooks::OpenWaitedForOnlyOnTheTick(true);
    QuitTest::SetUp();
  }
  void TearDown() override {
    QuitTest::TearDown();
    test_hooks::OpenWaitedForOnlyOnTheTick(false);
  }
  int PlayedAtStart() const override { return 0; }

  ASoundManager& Sounds() { return *Cluster().GetSounds().GetManager(); }
  // Runs passes on the standing clock until the entry card's open script
  // waits for its sound; false when it never does.
  bool UntilTheEntryCardWaitsForItsSound() {
    for (int pass = 0; pass < 200; ++pass) {
      if (application_->RunPass() == 0) return false;
      if (Sounds().GetAwaitedOpenCount() != 0) return true;
    }
    return false;
  }
  // Runs passes on the standing clock until the run loop ends; false when
  // it does not end within a hundred.
  bool UntilTheProgramEnds() {
    for (int pass = 0; pass < 100; ++pass)
      if (application_->RunPass() == 0) return true;
    return false;
  }
};

TEST_F(StartingQuitTest, TheMainThreadsTurnOpensTheSoundAStartingScriptWaitsFor) {
  ASSERT_TRUE(UntilTheEntryCardWaitsForItsSound());
  ASSERT_NE(Cluster().Parser().GetPendingCount(), 0);
  for (int pass = 0; pass < 20; ++pass) ASSERT_NE(application_->RunPass(), 0);
  ASSERT_NE(Sounds().GetAwaitedOpenCount(), 0u) << "without a tick the script waits on";
  Cluster().MainThreadTurn();
  for (int pass = 0; pass < 20 && Sounds().GetAwaitedOpenCount() != 0; ++pass) ASSERT_NE(application_->RunPass(), 0);
  EXPECT_EQ(Sounds().GetAwaitedOpenCount(), 0u);
  EXPECT_EQ(Sounds().GetCurrentCount(), 1u);
  // The start then finishes as ever.
  EXPECT_TRUE(Play(500));
  EXPECT_EQ(Cluster().Parser().GetPendingCount(), 0);
  EXPECT_EQ(CardIndex(), 1);
}

TEST_F(StartingQuitTest, TheSessionsEndWhileAStartingScriptWaitsForItsSoundEndsTheProgram) {
  ASSERT_TRUE(UntilTheEntryCardWaitsForItsSound());
  std::raise(SIGTERM);
  EXPECT_TRUE(UntilTheProgramEnds());
  EXPECT_EQ(Answering().offers, 0) << "nobody played the game";
  EXPECT_EQ(Cluster().GetStack(), nullptr);
}

// The player switched away meanwhile: the sounds are suspended, and the
// quit comes while the program is in the background, by the session's end
// or by the window closed from outside.
enum class BackgroundQuitWay { kSessionEnd, kWindowClosed };

class BackgroundStartingQuitTest : public StartingQuitTest, public ::testing::WithParamInterface<BackgroundQuitWay> {};

TEST_P(BackgroundStartingQuitTest, AQuitWhileAStartingScriptWaitsForItsSoundEndsTheProgram) {
  ASSERT_TRUE(UntilTheEntryCardWaitsForItsSound());
  TMessage away;
  away.code = kEventDeactivate;
  Controller().HandleMessage(&away);
  ASSERT_EQ(Controller().IsActive(), 0);
  if (GetParam() == BackgroundQuitWay::kSessionEnd) {
    std::raise(SIGTERM);
  } else {
    PostMessageA(frame_, WM_CLOSE, 0, 0);
  }
  EXPECT_TRUE(UntilTheProgramEnds());
  EXPECT_EQ(Answering().offers, 0) << "nobody played the game";
  EXPECT_EQ(Cluster().GetStack(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, BackgroundStartingQuitTest,
                         ::testing::Values(BackgroundQuitWay::kSessionEnd, BackgroundQuitWay::kWindowClosed));

// The program started with a command line naming a saved game that is not
// there, or a path the file manager refuses: a game that failed to load.
class CommandLineTest : public ProgramTest {
 protected:
  std::int16_t MakeController() override {
    gCommandLine = commandLine_;
    hooks::ClearMessageBoxesShown();
    return ProgramTest::MakeController();
  }
  void TearDown() override {
    gCommandLine = "";
    ProgramTest::TearDown();
  }
  const char* commandLine_ = "\"My Saves\\first game.vlm\"";
};

TEST_F(CommandLineTest, ASavedGameThatDoesNotLoadIsToldAndANewGameStarts) {
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(hooks::MessageBoxesShown()[0].text, "The saved game could not be opened.");
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_FALSE(Controller().HasGameFile());
}

class RejectedPathTest : public CommandLineTest {
 protected:
  std::int16_t MakeController() override {
    // A name the file manager refuses: longer than any path.
    static const std::string tooLong(400, 'x');
    commandLine_ = tooLong.c_str();
    return CommandLineTest::MakeController();
  }
};

TEST_F(RejectedPathTest, APathTheFileManagerRefusesIsToldAndANewGameStarts) {
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(hooks::MessageBoxesShown()[0].text, "The saved game could not be opened.");
  EXPECT_EQ(CardIndex(), 1);
}

// A controller whose stacks stop opening when the test says.
class FailingStacksController : public QuarnController {
 public:
  AStack* MakeStack(std::int16_t number) override { return fail ? nullptr : QuarnController::MakeStack(number); }
  bool fail = false;
};

class FailingStacksTest : public ProgramTest {
 protected:
  std::int16_t MakeController() override {
    const GameStartSteps steps{
        .makeController = [] { return new FailingStacksController; },
        .hasWaveOut = [] { return SystemInfo().HasWaveOut(); },
    };
    return GameStart(&gController, steps);
  }
};

TEST_F(FailingStacksTest, ANewGameWhoseStackCannotBeMadeTellsThePlayerAndEndsTheGame) {
  ASSERT_EQ(CardIndex(), 1);
  static_cast<FailingStacksController&>(Controller()).fail = true;
  hooks::ClearMessageBoxesShown();
  EXPECT_FALSE(ChooseMenuCommand(kMenuNewGame)) << "the run loop ended";
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(hooks::MessageBoxesShown()[0].text, "The game could not open its first area and ends.");
}

// A key as the frame window hands it on.
TMessage Key(std::int16_t code, std::uint8_t character, std::uint8_t virtualKey = 0, std::uint8_t modifiers = 0) {
  TMessage message;
  message.code = code;
  message.character = character;
  message.virtualKey = virtualKey != 0 ? virtualKey : character;
  message.modifiers = modifiers;
  return message;
}

TEST_F(ControllerTest, TheHiddenKeySequenceTogglesTheConsoleAndEnterBreaksIt) {
  // The pair the sequence "velmor" leaves: the game's own pair is one no
  // sequence typed from the start reaches.
  ConsoleKeyDetector reference;
  for (char c : std::string("velmor")) reference.Feed(static_cast<std::uint8_t>(c));
  Cluster().SetConsoleKeyMatch({reference.Shift(), reference.Running()});
  const auto type = [&](const std::string& keys) {
    for (char c : keys) {
      TMessage down = c == '\r' ? Key(kEventKeyDown, 0, 13) : Key(kEventKeyDown, static_cast<std::uint8_t>(c));
      Cluster().HandleMessage(&down);
      TMessage repeat = Key(kEventKeyRepeat, static_cast<std::uint8_t>(c));
      Cluster().HandleMessage(&repeat);  // repeats are not fed
    }
  };
  type("\rvelmor");
  EXPECT_TRUE(Cluster().IsConsoleEnabled());
  type("\rvel\rmor");
  EXPECT_TRUE(Cluster().IsConsoleEnabled()) << "a sequence broken by Enter does not match";
  type("\rvelmor");
  EXPECT_FALSE(Cluster().IsConsoleEnabled()) << "the same sequence switches it off";
  TMessage enter = Key(kEventKeyDown, 0, 13);
  Cluster().HandleMessage(&enter);
  EXPECT_EQ(Cluster().GetConsoleKeyDetector().Shift(), 0u);
  EXPECT_EQ(Cluster().GetConsoleKeyDetector().Running(), 0u);
}

// An inventory strip that takes the messages it is told to.
class Strip : public InventoryStrip {
 public:
  explicit Strip(std::vector<std::int16_t>* seen) : seen_(seen) {}
  std::int16_t HandleEvent(TMessage* message) override {
    seen_->push_back(message->code);
    return takesClicks && message->code == kEventMouseDown ? 0 : 1;
  }
  bool takesClicks = false;

 private:
  std::vector<std::int16_t>* seen_;
};

TEST_F(ControllerTest, TheInventoryStripLooksFirstAndTheStackSeesNothingWhileAMenuShows) {
  std::vector<std::int16_t> seen;
  auto strip = std::make_unique<Strip>(&seen);
  Strip& inventory = *strip;
  Cluster().SetInventory(std::move(strip));

  inventory.takesClicks = true;
  Click(480, 250);  // the lever, but the strip takes the click
  EXPECT_TRUE(Variables().GetValue("doorOpen").IsUnset());
  EXPECT_NE(std::find(seen.begin(), seen.end(), kEventMouseDown), seen.end());

  inventory.takesClicks = false;
  TApplication::Get()->GetMenuBar()->ShowPopup(1);
  seen.clear();
  TMessage down;
  down.code = kEventMouseDown;
  down.point = Point{480, 250};
  Cluster().HandleMessage(&down);
  TMessage up = down;
  up.code = kEventMouseUp;
  Cluster().HandleMessage(&up);
  Play(200);
  EXPECT_EQ(seen, (std::vector<std::int16_t>{kEventMouseDown, kEventMouseUp})) << "the strip still sees them";
  EXPECT_TRUE(Variables().GetValue("doorOpen").IsUnset()) << "the stack does not";
  TApplication::Get()->GetMenuBar()->ShowPopup(0);

  Click(480, 250);
  EXPECT_EQ(Variables().GetValue("doorOpen").Get(), 1);
  Cluster().SetInventory(nullptr);
}

}  // namespace
}  // namespace game
