// The player starts a new game, opens a saved game or ends the program while
// a script waits: for a movie it plays to its end, for a movie to open, for
// the foreground sound to end, for a sound to open, for the sounds of a set
// to open one after the other; in the foreground and
// with the program in the background, where the movies and sounds stand
// still; or the program comes back from the background with a disc of an
// open set taken out, and the player, asked for it, cancels. Each ends
// within two seconds of the test's clock, on the program's own controller,
// cluster, parser and media managers.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "cluster/cluster_movies.h"
#include "contents/archive_sets.h"
#include "file/file.h"
#include "movies/movie_manager.h"
#include "parser/command_parser.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "precheck/game_precheck.h"
#include "program_test_support.h"
#include "script/command.h"
#include "script/commands.h"
#include "settings/system_info.h"
#include "sound/sound_manager.h"
#include "testing/hang_guard_test_support.h"
#include "utilities/blocking_media.h"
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
constexpr int kLongToneMs = 2000;
// Three of the world's ambient sounds (each card's set holds one of them).
constexpr std::int16_t kAmbientSounds[] = {202, 203, 205};

// The temple's set: its pictures lie on the second disc only.
constexpr char kSetOnTheSecondDisc[] = "tstak";

enum class Wait { kMoviePlayedToItsEnd, kMovieOpen, kForegroundSound, kSoundOpen, kSoundSetOpen };
enum class Way {
  kNewGame,
  kOpen,
  kQuit,
  kWindowClosed,
  kClosedInTheBackground,
  kProgramEndsInTheBackground,
  kBackWithADiscMissing
};

struct Case {
  Wait wait;
  Way way;
};

bool InTheBackground(Way way) {
  return way == Way::kClosedInTheBackground || way == Way::kProgramEndsInTheBackground ||
         way == Way::kBackWithADiscMissing;
}

std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
  const char* const waits[] = {"MoviePlayedToItsEnd", "MovieOpen", "ForegroundSound", "SoundOpen", "SoundSetOpen"};
  const char* const ways[] = {"NewGame",      "Open", "Quit", "WindowClosed", "ClosedInTheBackground",
                              "ProgramEndsInTheBackground", "BackWithADiscMissing"};
  return std::string(ways[static_cast<int>(info.param.way)]) + "While" + waits[static_cast<int>(info.param.wait)];
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << "wait " << static_cast<int>(c.wait) << ", way " << static_cast<int>(c.way);
}

// A script's command that plays a sound in the foreground and waits for it.
class PlaysAndWaitsForASound : public ACommand {
 public:
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<PlaysAndWaitsForASound>(); }
  RunCost Run(ScriptServices& services) override {
    services.Sounds().PlayForeground(kLongTone, 256, 0);
    WaitForForegroundSound(services);
    return RunCost::kMayTakeTime;
  }
};

// A script's command that opens the set of the second disc.
class OpensTheSecondDiscsSet : public ACommand {
 public:
  std::unique_ptr<ACommand> Clone() const override { return std::make_unique<OpensTheSecondDiscsSet>(); }
  RunCost Run(ScriptServices&) override {
    OpenArchiveSet(kSetOnTheSecondDisc);
    return RunCost::kMayTakeTime;
  }
};

// The frame's procedure while the test runs: the player cancels every
// dialog the game shows over it (the request for a disc), or first closes
// the window when the test asks.
WNDPROC gFrameProcedure = nullptr;
bool gCloseOverTheDialog = false;
// Or the program is asked to end (the signal, from elsewhere, while the
// first dialog waits), and every dialog is left to the game's own
// procedure; the dialogs that waited are counted, and one the game leaves
// to the player is answered with Return, its first button.
int gSignalOverTheDialog = 0;
std::set<LPARAM> gDialogsSeen;
std::thread gSignaller;

LRESULT CancellingFrameProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && gSignalOverTheDialog != 0) {
    if (gDialogsSeen.empty()) {
      gSignaller = std::thread([signal = gSignalOverTheDialog] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the dialog waits by now
        std::raise(signal);
      });
    }
    gDialogsSeen.insert(lParam);
    // Far more dialogs than a player could have seen: the game has been
    // answering them itself, and the test leaves it no more to answer.
    const bool answeringItself = gDialogsSeen.size() >= 50;
    const LRESULT result = answeringItself ? 0 : CallWindowProcA(gFrameProcedure, window, message, wParam, lParam);
    MSG answered;
    if (gDialogsSeen.size() > 1 &&
        !PeekMessageA(&answered, reinterpret_cast<HWND>(lParam), WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) {
      hooks::ScriptKey(window, hooks::ScriptedKey{VK_RETURN, 0x1C}, true);
      hooks::ScriptKey(window, hooks::ScriptedKey{VK_RETURN, 0x1C}, false);
    }
    return result;
  }
  if (gSignalOverTheDialog != 0) return CallWindowProcA(gFrameProcedure, window, message, wParam, lParam);
  if (message == WM_ENTERIDLE && gCloseOverTheDialog) {
    gCloseOverTheDialog = false;
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (message == WM_ENTERIDLE) {
    hooks::ScriptKey(window, hooks::ScriptedKey{VK_ESCAPE, 0x01}, true);
    hooks::ScriptKey(window, hooks::ScriptedKey{VK_ESCAPE, 0x01}, false);
    return 0;
  }
  return CallWindowProcA(gFrameProcedure, window, message, wParam, lParam);
}

// A controller whose player, asked whether to save, declines: quitting
// goes on without a question in the way.
class DecliningController : public QuarnController {
 public:
  std::int16_t OfferToSaveChanges(std::int16_t) override { return kSaveDeclined; }
};

class WaitingScriptTest : public ProgramTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    // The first disc's sets lie in the program folder; the second disc is
    // in a drive of its own, from which the player can take it.
    const std::string program = std::filesystem::canonical(VELMOR_PROGRAM_DIR).string();
    files_.WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[E]\nKind=cdrom\nFolder=" + program +
                                        "/discs/VELMOR2\nLabel=VELMOR2\nSerial=22222222\n");
    hooks::UseVolumeTable(files_.Host("volumes.ini"));
    // The script waits on for what the main thread opens until the tick,
    // as when input comes on every pass: the way comes while it waits.
    test_hooks::OpenWaitedForOnlyOnTheTick(true);
    ProgramTest::SetUp();
    gFrameProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(frame_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CancellingFrameProcedure)));
  }
  void TearDown() override {
    if (frame_ != nullptr && gFrameProcedure != nullptr && IsWindow(frame_))
      SetWindowLongPtrA(frame_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gFrameProcedure));
    gFrameProcedure = nullptr;
    gCloseOverTheDialog = false;
    gSignalOverTheDialog = 0;
    gDialogsSeen.clear();
    if (gSignaller.joinable()) gSignaller.join();
    ProgramTest::TearDown();
    test_hooks::OpenWaitedForOnlyOnTheTick(false);
    hooks::UseVolumeTable("");
  }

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
  ASoundManager& Sounds() { return *Cluster().GetSounds().GetManager(); }

  void GoAway() {
    TMessage away;
    away.code = kEventDeactivate;
    Controller().HandleMessage(&away);
    ASSERT_EQ(Controller().IsActive(), 0);
  }
  // The player takes the disc out of its drive.
  static void TakeOutTheSecondDisc() {
    const int locking = fileSetMediaLocking(0);
    ASSERT_TRUE(hooks::ChangeDisc('E', "", "", 0));
    fileSetMediaLocking(locking);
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
        ScriptMoveTo(300, 200);
        ScriptButton(true, 300, 200);  // the pool
        ScriptButton(false, 300, 200);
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
      case Wait::kForegroundSound:
        Run(std::make_unique<PlaysAndWaitsForASound>());
        ASSERT_TRUE(Play(100));
        if (away) GoAway();
        break;
      case Wait::kSoundOpen:
        // Only the main thread opens sounds, and not while the program is
        // away.
        ASSERT_TRUE(away);
        GoAway();
        Run(std::make_unique<ForeSoundCommand>(kLongTone, 256, 0));
        ASSERT_TRUE(Play(100));
        break;
      case Wait::kSoundSetOpen: {
        // The main thread's poll opens the set's sounds at the next tick:
        // the way comes while the script waits for them.
        SoundSet set;
        set.soundIds.assign(std::begin(kAmbientSounds), std::end(kAmbientSounds));
        set.fadeFlags = kFadeOutOld | kFadeInNew;
        set.loop = 1;
        set.volumeScale = 256;
        set.volumes = {160, 180, 170};
        set.balances = {-128, 128, 0};
        Run(std::make_unique<BackSoundCommand>(set));
        ASSERT_GE(PlayUntil([&] { return Sounds().GetAwaitedOpenCount() != 0; }), 0);
        break;
      }
    }
    if (c.wait != Wait::kSoundOpen) {
      ASSERT_EQ(Pending(), 1) << "the script waits";
    }
    // A set of the second disc open too, once the script waits (its
    // resources would stand before the cards' own on the way there).
    if (c.way == Way::kBackWithADiscMissing) {
      ASSERT_EQ(OpenArchiveSet(kSetOnTheSecondDisc), 0);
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
  hooks::TempFolder files_;
};

TEST_P(WaitingScriptTest, EndsWithinTwoSeconds) {
  const Case c = GetParam();
  // A script that spins once stopped takes the test's clock with it.
  const test_support::HangGuard guard(NameOf({c, 0}), std::chrono::seconds(60));
  StartWaiting(c);
  if (HasFatalFailure()) return;
  const bool postedByTheTest =
      c.wait == Wait::kForegroundSound || c.wait == Wait::kSoundOpen || c.wait == Wait::kSoundSetOpen;
  int took = 0;
  switch (c.way) {
    case Way::kNewGame: {
      ChooseFromTheMenu(kMenuNewGame);
      took = PlayUntil([&] { return Pending() == 0 && Variables().GetValue("doorOpen").IsUnset() && CardIndex() == 1; });
      EXPECT_GE(took, 0) << "a new game at its entry card";
      EXPECT_TRUE(Play(400)) << "and it plays on";
      EXPECT_EQ(CardIndex(), 1);
      EXPECT_EQ(Sounds().GetAwaitedOpenCount(), 0u) << "no sound of a stopped script is still awaited";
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
      took = PlayUntilTheProgramEnds();
      EXPECT_GE(took, 0);
      EXPECT_EQ(Cluster().GetStack(), nullptr);
      break;
    case Way::kWindowClosed:
    case Way::kClosedInTheBackground:
      PostMessageA(frame_, WM_CLOSE, 0, 0);
      took = PlayUntilTheProgramEnds();
      EXPECT_GE(took, 0);
      EXPECT_EQ(Cluster().GetStack(), nullptr);
      break;
    case Way::kProgramEndsInTheBackground:
      // The controller goes with the cluster while the script waits.
      delete gController;
      gController = nullptr;
      break;
    case Way::kBackWithADiscMissing:
      TakeOutTheSecondDisc();
      // The program, in the background, hears of it.
      ASSERT_TRUE(Play(100));
      ASSERT_EQ(gMessageQueue->Post(nullptr, gController, kEventResume, 0, 0, Point{0, 0}, 0, 0, kPriorityInput, 0,
                                    0, 0),
                0);
      // The player cancels the request for the disc: the game ends.
      took = PlayUntilTheProgramEnds();
      EXPECT_GE(took, 0);
      EXPECT_EQ(Cluster().GetStack(), nullptr);
      break;
  }
  // The sound still had most of its two seconds to go: the way ended the
  // wait, not the sound.
  if (c.wait == Wait::kForegroundSound) {
    EXPECT_LT(took, kLongToneMs - 500);
  }
  if (postedByTheTest && c.way != Way::kOpen) {
    EXPECT_TRUE(listEnded_) << "the script was stopped, not dropped";
  }
}

// A script asks for the second disc, which is not in its drive: the main
// thread shows the request, and the player closes the game's window over it.
TEST_F(WaitingScriptTest, TheWindowClosedWhileAScriptAsksForADiscEndsWithinTwoSeconds) {
  TakeOutTheSecondDisc();
  ASSERT_TRUE(Play(100));
  gCloseOverTheDialog = true;
  Run(std::make_unique<OpensTheSecondDiscsSet>());
  const int took = PlayUntilTheProgramEnds();
  EXPECT_FALSE(gCloseOverTheDialog) << "the disc was asked for";
  EXPECT_GE(took, 0);
  EXPECT_EQ(Cluster().GetStack(), nullptr);
  EXPECT_TRUE(listEnded_) << "the script was stopped, not dropped";
}

// The game asks for the second disc, which is not in its drive, and the
// program is asked to end while the request waits (Ctrl+C, or the session's
// end, which the game agrees to): the request goes as cancelled, and the
// game asks whether to quit without its disc, as for a request the player
// cancelled. That question is the player's to answer (Yes ends the game),
// not sent away as well, and the request after it, and so on.
class AskedToEndOverADiscRequestTest : public WaitingScriptTest {
 protected:
  void AskToEnd(int signal) {
    TakeOutTheSecondDisc();
    ASSERT_TRUE(Play(100));
    if (signal == SIGINT) CloseFrameWindowOnSignals();
    gSignalOverTheDialog = signal;
    hooks::AnswerMessageBoxesByInput(true);
    OpenArchiveSet(kSetOnTheSecondDisc);
    hooks::AnswerMessageBoxesByInput(false);
    EXPECT_EQ(gDialogsSeen.size(), 2u) << "dialogs the game answered itself, one after the other";
    EXPECT_GE(PlayUntilTheProgramEnds(), 0) << "Yes to quitting without the disc ends the game";
  }
};

TEST_F(AskedToEndOverADiscRequestTest, CtrlC) { AskToEnd(SIGINT); }
TEST_F(AskedToEndOverADiscRequestTest, TheSessionsEnd) { AskToEnd(SIGTERM); }

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (Way way : {Way::kNewGame, Way::kOpen, Way::kQuit, Way::kWindowClosed})
    for (Wait wait : {Wait::kMoviePlayedToItsEnd, Wait::kForegroundSound}) cases.push_back({wait, way});
  for (Way way : {Way::kNewGame, Way::kQuit, Way::kWindowClosed}) cases.push_back({Wait::kSoundSetOpen, way});
  for (Way way : {Way::kClosedInTheBackground, Way::kProgramEndsInTheBackground, Way::kBackWithADiscMissing})
    for (Wait wait : {Wait::kMoviePlayedToItsEnd, Wait::kMovieOpen, Wait::kForegroundSound, Wait::kSoundOpen})
      cases.push_back({wait, way});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Ways, WaitingScriptTest, ::testing::ValuesIn(Cases()), NameOf);

}  // namespace
}  // namespace game
