// The program on a real X display (an X server of the test's own), as a
// player runs it: the display going away under it or never reached, a
// display of 256 colours (its box, answered or signalled), switching to
// another window and back, the menu bar shown by a click at the display's
// top edge, and the game's cursors at the screen's scale; and the
// session's end, or the terminal's hangup, while a script plays a movie.
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "real_display_test_support.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::test_hooks::XvfbServer;
using test_support::CopyProgramFolder;
using test_support::Differing;
using test_support::DifferingIn;
using test_support::GameOnDisplay;
using test_support::Lit;
using test_support::LitIn;
using test_support::On;
using test_support::Placed;
using test_support::PlaceIn;
using test_support::PlaceOn;
using test_support::PlayerOnDisplay;
using test_support::Probe;
using test_support::ProgramWindowPlace;
using test_support::RunningProgram;
using test_support::RunOptions;
using test_support::ScratchFolder;
using test_support::Screen;
using test_support::Snapshot;
using test_support::WindowPlace;
using namespace std::chrono_literals;

bool HasAutomaticSave(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (strcasecmp(entry.path().filename().c_str(), "AutoSave.VLM") == 0 && entry.file_size() > 0) return true;
  }
  return false;
}

TEST(RealDisplayTest, ALostDisplayEndsTheProgramAtOnceSayingSoAndKeepingTheGame) {
  struct Case {
    const char* what;
    bool interrupted;  // Ctrl+C right after the display went
  };
  for (const Case& c : {Case{"the display went away", false}, Case{"and Ctrl+C came", true}}) {
    GameOnDisplay game({1024, 768, 24});
    ASSERT_TRUE(game.Started()) << c.what;
    RunningProgram& program = game.program();

    game.server().Kill();
    if (c.interrupted) program.Signal(SIGINT);
    const ::testing::AssertionResult ended = test_support::EndsSayingItsDisplayWent(program);
    EXPECT_TRUE(ended) << c.what;
    if (!ended) continue;
    EXPECT_EQ(program.status(), 1) << c.what << "\n" << program.Errors();
    EXPECT_TRUE(HasAutomaticSave(game.folder() / "XDG_DATA_HOME")) << c.what;
  }
}

// The settings the player's session left: the display's name, SDL's
// choice of driver left to it, a screen or none as chosen.
RunOptions SessionSettings(const XvfbServer& server, bool headless) {
  return RunOptions{
      {"DISPLAY=" + server.Display(), "VELMOR_HEADLESS=" + std::string(headless ? "1" : "0"), "SDL_VIDEODRIVER="}, ""};
}

// Whether the program ended by itself with 1, saying itself that its
// display cannot be reached or went away (not Xlib for it, with an exit of
// its own). A program that runs on unseen never ends; one on a loaded
// machine may take many seconds to (the sanitizers' look at its memory).
::testing::AssertionResult EndsSayingTheDisplayIsGone(RunningProgram& program) {
  if (!program.WaitForEnd(60s)) return ::testing::AssertionFailure() << "runs on unseen\n" << program.Errors();
  const std::string errors = program.Errors();
  if (program.status() != 1)
    return ::testing::AssertionFailure() << "ended with " << program.status() << "\n" << errors;
  if ((errors.find("cannot be reached") == std::string::npos && errors.find("went away") == std::string::npos) ||
      errors.find("XIO") != std::string::npos) {
    return ::testing::AssertionFailure() << "did not say so itself\n" << errors;
  }
  return ::testing::AssertionSuccess();
}

// A display the program cannot reach (a stale DISPLAY) ends it at once
// with 1, saying so: the program never runs on unseen. Only where running
// without a screen is chosen does it: on no screen, not on one of SDL's
// that shows nothing. (No display named at all: StartupProcessTest.)
TEST(RealDisplayTest, ADisplayThatCannotBeReachedEndsTheProgramSayingSo) {
  struct Case {
    const char* what;
    bool headless;
  };
  for (const Case& c : {Case{"a display no server serves", false}, Case{"no screen, as chosen", true}}) {
    XvfbServer server({640, 480, 24});
    ASSERT_TRUE(server.Running()) << server.Error();
    server.KillKeepingTheNumber();
    ScratchFolder scratch;
    CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch.root() / "program", {});
    RunningProgram program(scratch.root() / "program", scratch.root(), SessionSettings(server, c.headless));
    ASSERT_TRUE(program.started()) << c.what;
    if (!c.headless) {
      EXPECT_TRUE(EndsSayingTheDisplayIsGone(program)) << c.what;
      continue;
    }
    // It runs its game: its frame window is shown on no screen, and it
    // closes when asked.
    ASSERT_TRUE(program.WaitForError("show ", 60s)) << c.what << "\n" << program.Errors();
    EXPECT_NE(program.Errors().find("null desktop open"), std::string::npos) << c.what << "\n" << program.Errors();
    program.Signal(SIGTERM);
    ASSERT_TRUE(program.WaitForEnd(30s)) << c.what << "\n" << program.Errors();
    EXPECT_EQ(program.status(), 0) << c.what << "\n" << program.Errors();
  }
}

// A server that goes away while the program starts, whatever it is doing
// then (starting SDL's video on it, about to show its first window, making
// its screen, drawing its first pictures): the program ends at once with 1,
// saying so. The server is killed once the program is seen at that point
// (its connection to the server, the desktop's trace), however long a
// loaded machine takes to get there. (Drawn without OpenGL, through SDL's
// software renderer and a window surface of its own, as a player may
// choose: the OpenGL library reads a reply it never got when the server
// goes while it makes its context, and crashes.)
void ExpectTheProgramEndsSayingSoWhenTheServerGoes(const std::function<bool(const XvfbServer&, RunningProgram&)>& once,
                                                   const char* when) {
  XvfbServer server({640, 480, 24});
  ASSERT_TRUE(server.Running()) << server.Error();
  ScratchFolder scratch;
  CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch.root() / "program", {});
  RunOptions settings = SessionSettings(server, false);
  settings.environment.insert(settings.environment.end(),
                              {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"});
  RunningProgram program(scratch.root() / "program", scratch.root(), settings);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(once(server, program)) << when << "\n" << program.Errors();
  server.KillKeepingTheNumber();
  EXPECT_TRUE(EndsSayingTheDisplayIsGone(program)) << "the server gone " << when;
}

// Once the program's standard error shows the text.
std::function<bool(const XvfbServer&, RunningProgram&)> OnceTraced(const char* text) {
  return [text](const XvfbServer&, RunningProgram& program) { return program.WaitForError(text, 60s); };
}

TEST(RealDisplayTest, AServerGoneAsTheProgramStartsSdlOnItEndsItSayingSo) {
  ExpectTheProgramEndsSayingSoWhenTheServerGoes(
      [](const XvfbServer& server, RunningProgram& program) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (test_support::ClientsOf(server) == 0) {
          if (!program.running() || std::chrono::steady_clock::now() > deadline) return false;
          program.WaitForEnd(2ms);
        }
        return true;
      },
      "as the program connected");
}

TEST(RealDisplayTest, AServerGoneAsTheProgramIsAboutToShowItsFirstWindowEndsItSayingSo) {
  ExpectTheProgramEndsSayingSoWhenTheServerGoes(OnceTraced("sdl desktop open"), "once the desktop opened");
}

TEST(RealDisplayTest, AServerGoneAsTheProgramMakesItsScreenEndsItSayingSo) {
  ExpectTheProgramEndsSayingSoWhenTheServerGoes(OnceTraced("show "), "as the first window is shown");
}

TEST(RealDisplayTest, AServerGoneAsTheProgramDrawsItsFirstPicturesEndsItSayingSo) {
  ExpectTheProgramEndsSayingSoWhenTheServerGoes(OnceTraced("screen "), "once the screen was made");
}

constexpr char kNeedsMoreColours[] = "The game needs a display of thousands of colours or more.";

// The box the screen shows over the black around it: the bounds of what is
// lit, how many of its pixels are light (its face), and how many are dark
// among the light (its writing, not the dark of its title bar).
struct ShownBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  int light = 0;
  int dark = 0;
};

ShownBox BoxOn(const Screen& screen) {
  ShownBox box{screen.width, screen.height, 0, 0};
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.pixels[static_cast<std::size_t>(y) * screen.width + x] == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  for (int y = box.top; y < box.bottom; ++y) {
    int light = 0;
    int dark = 0;
    for (int x = box.left; x < box.right; ++x) {
      const std::uint32_t pixel = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
      const int brightness = static_cast<int>((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3;
      light += brightness >= 160 ? 1 : 0;
      dark += brightness < 64 ? 1 : 0;
    }
    box.light += light;
    if (light > (box.right - box.left) / 2) box.dark += dark;
  }
  return box;
}

// The program started on a display of 256 colours, showing the box that
// says it needs more: a light box with dark writing on the screen, the
// message traced as drawn in the program's own window.
class ProgramShowingItsBox {
 public:
  ProgramShowingItsBox() : server_({640, 480, 8}) {
    if (!server_.Running()) {
      problem_ = server_.Error();
      return;
    }
    CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch_.root() / "program", {});
    program_.emplace(scratch_.root() / "program", scratch_.root(), On(server_));
    if (!program_->started()) {
      problem_ = "the program did not start";
      return;
    }
    if (!program_->WaitForError(kNeedsMoreColours, 60s)) {
      problem_ = "no message\n" + program_->Errors();
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
      program_->WaitForEnd(200ms);
      screen_ = Snapshot(server_, scratch_.root());
      box_ = BoxOn(screen_);
    } while (program_->running() && (box_.light < 5000 || box_.dark < 300) &&
             std::chrono::steady_clock::now() < deadline);
    if (box_.light < 5000 || box_.dark < 300) {
      problem_ = "no box on the screen: " + std::to_string(box_.light) + " light pixels, " + std::to_string(box_.dark) +
                 " dark ones\n" + program_->Errors();
    }
  }

  ::testing::AssertionResult Showing() const {
    if (problem_.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problem_;
  }
  XvfbServer& server() { return server_; }
  RunningProgram& program() { return *program_; }
  const fs::path& folder() const { return scratch_.root(); }

  // A point on the box's button, as the screen shows it: up the box's
  // middle from its bottom, past its frame and the light face below the
  // button, just inside the button's lower edge.
  std::pair<int, int> ButtonPoint() const {
    const int x = (box_.left + box_.right) / 2;
    const auto light = [&](int y) {
      const std::uint32_t pixel = screen_.pixels[static_cast<std::size_t>(y) * screen_.width + x];
      return ((pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF)) / 3 >= 160;
    };
    int y = box_.bottom - 1;
    while (y > box_.top && !light(y)) --y;  // the frame
    while (y > box_.top && light(y)) --y;   // the face below the button
    return {x, y - 6};
  }

 private:
  XvfbServer server_;
  ScratchFolder scratch_;
  std::optional<RunningProgram> program_;
  Screen screen_;
  ShownBox box_;
  std::string problem_;
};

// Whether the message went into a box drawn in the program's own window
// (not the desktop's, which the program would run in a process of its own).
::testing::AssertionResult ToldInItsOwnBox(const std::string& errors) {
  const std::size_t told = errors.find(kNeedsMoreColours);
  if (told == std::string::npos) return ::testing::AssertionFailure() << "not told\n" << errors;
  if (errors.find("drawn in the program's window", told) == std::string::npos ||
      errors.find("shown by the desktop") != std::string::npos) {
    return ::testing::AssertionFailure() << "not in the program's own box\n" << errors;
  }
  return ::testing::AssertionSuccess();
}

// Whether the program, asked to end, ends at once: its window goes within
// moments, and its process ends after (however long the sanitizers take
// over the end of a process on a loaded machine).
::testing::AssertionResult EndsAtOnce(RunningProgram& program) {
  if (!program.WaitForError("hide ", 10s))
    return ::testing::AssertionFailure() << "its window stays\n" << program.Errors();
  if (!program.WaitForEnd(test_support::kEndBound))
    return ::testing::AssertionFailure() << "its window gone, it runs on\n" << program.Errors();
  return ::testing::AssertionSuccess();
}

// On a display of 256 colours the game says in its own box, drawn in its
// window in the display's own colours, that it needs more, and ends with 1
// once the player answers the box (Return, its OK button being the
// default, or a click on that button), leaving no process behind. A second
// copy started meanwhile hands over to the first, which answers it while
// its box is up (rather than being waited for and found not answering).
TEST(RealDisplayTest, OnA256ColourDisplayTheProgramSaysItNeedsMoreColoursAndEnds) {
  for (const bool clicked : {false, true}) {
    const char* what = clicked ? "a click on OK" : "Return";
    ProgramShowingItsBox first;
    ASSERT_TRUE(first.Showing()) << what;

    // The first answers from its box: the second brings its window to the
    // front, not waiting its time out for an answer.
    RunningProgram second(first.folder() / "program", first.folder(), On(first.server()));
    ASSERT_TRUE(second.started()) << what;
    ASSERT_TRUE(second.WaitForEnd(test_support::kEndBound)) << what << "\n" << second.Errors();
    EXPECT_EQ(second.status(), 0) << what << "\n" << second.Errors();
    EXPECT_NE(second.Errors().find("already running on this display: its window was brought to the front"),
              std::string::npos)
        << what << ": the first did not answer\n"
        << second.Errors();
    ASSERT_TRUE(first.program().running()) << what << "\n" << first.program().Errors();

    const auto [x, y] = first.ButtonPoint();
    // The program's window has the focus, as a window manager gives it.
    if (!clicked) {
      ASSERT_EQ(Probe(first.server(), {"focus"}), 0);
    }
    ASSERT_EQ(Probe(first.server(), clicked ? std::vector<std::string>{"click", std::to_string(x), std::to_string(y)}
                                            : std::vector<std::string>{"key", "Return"}),
              0)
        << what;
    ASSERT_TRUE(EndsAtOnce(first.program())) << what << ": the box was answered";
    EXPECT_EQ(first.program().status(), 1) << what << "\n" << first.program().Errors();
    EXPECT_TRUE(ToldInItsOwnBox(first.program().Errors())) << what;
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(first.program().GroupRemains()) << what << ": a process the program started outlives it";
  }
}

// Asked to end while its box is up, from the terminal (Ctrl+C) or by the
// desktop's session's end (TERM), the program ends at once as when the box
// was answered, leaving no process behind.
TEST(RealDisplayTest, OnA256ColourDisplayASignalEndsTheProgramWhileItsBoxIsUp) {
  struct Case {
    const char* what;
    int signal;
  };
  for (const Case& c : {Case{"Ctrl+C", SIGINT}, Case{"the session's end", SIGTERM}}) {
    ProgramShowingItsBox shown;
    ASSERT_TRUE(shown.Showing()) << c.what;
    RunningProgram& program = shown.program();
    program.Signal(c.signal);
    ASSERT_TRUE(EndsAtOnce(program)) << c.what;
    EXPECT_EQ(program.status(), 1) << c.what << "\n" << program.Errors();
    EXPECT_TRUE(ToldInItsOwnBox(program.Errors())) << c.what;
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(program.GroupRemains()) << c.what << ": a process the program started outlives it";
  }
}

// How the game's screen is shown on the display.
struct ShownAs {
  const char* what;
  XvfbServer::Screen screen;
  std::vector<std::string> environment;
  bool keepUserResolution;
};

void ExpectTheCardToShowAgainAfterAnotherWindowHadTheFocus(const ShownAs& c) {
  GameOnDisplay game(c.screen, c.environment, c.keepUserResolution);
  ASSERT_TRUE(game.Started()) << c.what;
  RunningProgram& program = game.program();
  const Screen& before = game.card();

  ASSERT_EQ(Probe(game.server(), {"away-and-back", "1500"}), 0) << c.what;
  // The repaint follows the activation through the program's queue; a
  // loaded machine may take a while, but a picture left black stays so.
  Screen after;
  const auto deadline = std::chrono::steady_clock::now() + test_support::kShowBound;
  do {
    program.WaitForEnd(250ms);
    ASSERT_TRUE(program.running()) << c.what << "\n" << program.Errors();
    after = Snapshot(game.server(), game.folder());
  } while (std::chrono::steady_clock::now() < deadline &&
           (Lit(after) <= Lit(before) * 9 / 10 || Differing(before, after) >= 608 * 392 / 20));
  EXPECT_GT(Lit(after), Lit(before) * 9 / 10) << c.what << ": the card came back black";
  EXPECT_LT(Differing(before, after), 608 * 392 / 20) << c.what << ": not the picture the program left";
}

// Each case is a CTest entry of its own, as are those below: a game played
// on a loaded machine takes a while.
TEST(RealDisplayTest, AfterAnotherWindowHadTheFocusTheCardShowsAgainFullScreenAtTwiceTheSize) {
  ExpectTheCardToShowAgainAfterAnotherWindowHadTheFocus({"full screen at twice the size", {1280, 960, 24}, {}, false});
}

TEST(RealDisplayTest, AfterAnotherWindowHadTheFocusTheCardShowsAgainInAWindow) {
  ExpectTheCardToShowAgainAfterAnotherWindowHadTheFocus({"in a window", {1024, 768, 24}, {"VELMOR_WINDOWED=1"}, false});
}

TEST(RealDisplayTest, AfterAnotherWindowHadTheFocusTheCardShowsAgainAtTheUsersResolution) {
  ExpectTheCardToShowAgainAfterAnotherWindowHadTheFocus({"keeping the user's resolution", {1024, 768, 24}, {}, true});
}

// In a window, the player gave the game's window a size and place of their
// own (the screen at 1x in its middle). Going to another window, the game
// puts the display's own mode back for the desktop, and asks for its own
// again as it comes back: the window keeps the player's size and place all
// the while, never growing over the window the player went to.
TEST(RealDisplayTest, InAWindowTheSizeAndPlaceThePlayerGaveItStayWhileTheGameIsAwayAndWhenItComesBack) {
  const XvfbServer::Screen display{1024, 768, 24};
  GameOnDisplay game(display, {"VELMOR_WINDOWED=1"});
  ASSERT_TRUE(game.Started());
  RunningProgram& program = game.program();
  const WindowPlace given{70, 50, 720, 540};
  const Placed placed = PlaceIn(given, 640, 480);
  const int pictureRight = placed.pictureLeft + 608;
  const int pictureBottom = placed.pictureTop + 392;
  // Where the program's window lies, as "X,Y WIDTH x HEIGHT".
  const auto placeOf = [](const WindowPlace& window) {
    return std::to_string(window.x) + "," + std::to_string(window.y) + " " + std::to_string(window.width) + " x " +
           std::to_string(window.height);
  };
  const auto placeNow = [&] { return placeOf(ProgramWindowPlace(game.server(), game.folder())); };
  // Whether the card shows lit in the view where the player's window puts it.
  const auto cardShown = [&](const Screen& screen) {
    return screen.width >= pictureRight && screen.height >= pictureBottom &&
           LitIn(screen, placed.pictureLeft, placed.pictureTop, pictureRight, pictureBottom) > 608 * 392 / 2;
  };
  // Waits until the card shows there and stands still.
  const auto waitForTheCard = [&](Screen* shown) {
    const auto deadline = std::chrono::steady_clock::now() + test_support::kShowBound;
    Screen last;
    for (;;) {
      program.WaitForEnd(250ms);
      *shown = Snapshot(game.server(), game.folder());
      const bool still =
          cardShown(*shown) && cardShown(last) &&
          DifferingIn(last, *shown, placed.pictureLeft, placed.pictureTop, pictureRight, pictureBottom) == 0;
      if (still || !program.running() || std::chrono::steady_clock::now() > deadline) return still;
      last = *shown;
    }
  };

  ASSERT_EQ(Probe(game.server(), {"focus"}), 0);
  ASSERT_EQ(Probe(game.server(), {"place", std::to_string(given.x), std::to_string(given.y),
                                  std::to_string(given.width), std::to_string(given.height)}),
            0);
  Screen before;
  ASSERT_TRUE(waitForTheCard(&before)) << "the card in the window the player placed\n" << program.Errors();
  ASSERT_EQ(placeNow(), placeOf(given));

  // Another window takes the focus; the game, away, shows black.
  const fs::path away = game.folder() / "away.ppm";
  ASSERT_EQ(Probe(game.server(), {"away", "5000", away.string()}), 0) << program.Errors();
  EXPECT_EQ(placeNow(), placeOf(given)) << "while the game is away";

  ASSERT_EQ(Probe(game.server(), {"focus"}), 0);
  Screen after;
  EXPECT_TRUE(waitForTheCard(&after)) << "the card back where the player's window shows it\n" << program.Errors();
  EXPECT_LT(DifferingIn(before, after, placed.pictureLeft, placed.pictureTop, pictureRight, pictureBottom),
            608 * 392 / 20)
      << "not the picture the program left";
  EXPECT_EQ(placeNow(), placeOf(given)) << "when the game came back";
}

// The player pushes the pointer up against the display's top edge, where it
// stops, and clicks: the menu bar shows, one menu bar high across the top of
// the game's screen, over the black band above the picture, not over the
// picture; whether the screen is scaled up with black bars around it, shown
// as it is, or the player's own resolution is kept.
void ExpectAClickAtTheDisplaysTopEdgeToShowTheMenuBarOverTheBand(const ShownAs& c) {
  constexpr int kMenuBarHeight = 19;
  GameOnDisplay game(c.screen, {}, c.keepUserResolution);
  ASSERT_TRUE(game.Started()) << c.what;
  RunningProgram& program = game.program();
  const Screen& before = game.card();
  const Placed placed = PlaceOn(c.screen, c.keepUserResolution);
  // The band's rows left of the display's middle, where the pointer stops.
  const int barTop = placed.y;
  const int barBottom = placed.y + kMenuBarHeight * placed.factor;
  const int barLeft = placed.x;
  const int barRight = c.screen.width / 2 - 40;
  const int pictureRight = placed.pictureLeft + 608 * placed.factor;
  const int pictureBottom = placed.pictureTop + 436 * placed.factor;
  ASSERT_EQ(LitIn(before, barLeft, barTop, barRight, barBottom), 0) << c.what << ": the band is black";

  ASSERT_EQ(Probe(game.server(), {"top-edge-click", std::to_string(c.screen.width / 2)}), 0)
      << c.what << ": the pointer stops at the display's top edge";
  // The whole bar, not the first of it drawn.
  const int barShown = (barRight - barLeft) * (barBottom - barTop) / 2;
  Screen after;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    program.WaitForEnd(200ms);
    after = Snapshot(game.server(), game.folder());
  } while (LitIn(after, barLeft, barTop, barRight, barBottom) <= barShown &&
           std::chrono::steady_clock::now() < deadline);
  EXPECT_GT(LitIn(after, barLeft, barTop, barRight, barBottom), barShown)
      << c.what << ": no menu bar after a click at the display's top edge";
  EXPECT_EQ(DifferingIn(before, after, placed.pictureLeft, placed.pictureTop, pictureRight, pictureBottom), 0)
      << c.what << ": the bar covers the picture";
}

TEST(RealDisplayTest, AClickAtTheDisplaysTopEdgeShowsTheMenuBarOverTheBandAboveThePictureAtTwiceTheSize) {
  ExpectAClickAtTheDisplaysTopEdgeToShowTheMenuBarOverTheBand(
      {"twice the size with black bars", {1920, 1080, 24}, {}, false});
}

TEST(RealDisplayTest, AClickAtTheDisplaysTopEdgeShowsTheMenuBarOverTheBandAboveThePictureAsItIs) {
  ExpectAClickAtTheDisplaysTopEdgeToShowTheMenuBarOverTheBand({"as it is", {640, 480, 24}, {}, false});
}

TEST(RealDisplayTest, AClickAtTheDisplaysTopEdgeShowsTheMenuBarOverTheBandAboveThePictureAtTheUsersResolution) {
  ExpectAClickAtTheDisplaysTopEdgeToShowTheMenuBarOverTheBand(
      {"keeping the user's resolution", {1280, 720, 24}, {}, true});
}

// The game's cursors keep their size against the picture: on a screen
// scaled twice, the 16 x 12 arrow of a way on covers 32 x 24 display
// pixels, its hot spot at its tip, as it covered 16 x 12 pixels of a
// 640 x 480 screen.
TEST(RealDisplayTest, TheGamesCursorIsShownAtTheScreensScale) {
  struct Case {
    const char* what;
    XvfbServer::Screen screen;
  };
  for (const Case& c : {Case{"twice the size", {1280, 960, 24}}, Case{"as it is", {640, 480, 24}}}) {
    GameOnDisplay game(c.screen);
    ASSERT_TRUE(game.Started()) << c.what;
    const Placed placed = PlaceOn(c.screen, false);
    // Over the entrance's door: a way on (cursor 2002, 16 x 12, hot spot 7, 0).
    ASSERT_EQ(Probe(game.server(), {"move-to", std::to_string(placed.pictureLeft + 300 * placed.factor),
                                    std::to_string(placed.pictureTop + 150 * placed.factor)}),
              0);
    // The pointer's picture changes once the game has seen the pointer
    // there; until then it may show another of the game's cursors, as wide.
    const fs::path file = game.folder() / "cursor.txt";
    int width = 0, height = 0, hotX = 0, hotY = 0;
    const auto theWayOn = [&] {
      return width == 16 * placed.factor && height == 12 * placed.factor && hotX == 7 * placed.factor && hotY == 0;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    do {
      game.program().WaitForEnd(200ms);
      ASSERT_EQ(Probe(game.server(), {"cursor", file.string()}), 0) << c.what;
      std::ifstream(file) >> width >> height >> hotX >> hotY;
    } while (!theWayOn() && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(width, 16 * placed.factor) << c.what;
    EXPECT_EQ(height, 12 * placed.factor) << c.what;
    EXPECT_EQ(hotX, 7 * placed.factor) << c.what;
    EXPECT_EQ(hotY, 0) << c.what;
  }
}

// The player clicks to the tower's pool, whose flame plays to its end before
// the script goes on, and the program is asked to end while it plays (the
// signals given, in turn): the game asks with its own box, drawn in its
// window, so on its main thread, not a script's. Killed then, it leaves no
// process behind: the X desktop's own box would run in a process the
// program forks, which would outlive it holding the game's files.
void AskedToEndDuringAScriptsMovie(const std::vector<int>& signals) {
  constexpr char kSaveQuestion[] = "Do you want to save the changes to your game?";
  const XvfbServer::Screen display{640, 480, 24};
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  RunningProgram& program = game.program();
  PlayerOnDisplay player(game, PlaceOn(display, false));
  ASSERT_TRUE(player.GoTo(480, 250)) << "the lever opens the door\n" << program.Errors();
  ASSERT_TRUE(player.GoTo(300, 150)) << "the hall\n" << program.Errors();
  ASSERT_TRUE(player.GoTo(300, 200)) << "the tower\n" << program.Errors();
  program.WaitForEnd(2s);
  // The pool's flame plays for a second (the tower's water moves all the
  // while: its picture tells nothing).
  ASSERT_TRUE(player.Click(300, 200));
  program.WaitForEnd(400ms);
  for (const int signal : signals) program.Signal(signal);

  ASSERT_TRUE(program.WaitForError(kSaveQuestion, 10s)) << program.Errors();
  program.WaitForEnd(500ms);
  const std::string errors = program.Errors();
  const std::size_t asked = errors.find(kSaveQuestion);
  EXPECT_NE(errors.find("drawn in the program's window", asked), std::string::npos) << errors;
  EXPECT_EQ(errors.find("shown by the desktop"), std::string::npos) << errors;
  program.Kill();
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(program.GroupRemains()) << "a process the program started outlives it";
}

// The desktop ends the session (TERM).
TEST(RealDisplayTest, TheSessionsEndDuringAScriptsMovieAsksInTheGamesWindowAndLeavesNoProcessBehind) {
  AskedToEndDuringAScriptsMovie({SIGTERM});
}

// The terminal the program was started from goes (HUP, told by the kernel
// and again by the shell): with no terminal to ask on, it is the session's
// end, and the changed game is not lost.
TEST(RealDisplayTest, TheTerminalHangingUpDuringAScriptsMovieAsksInTheGamesWindowAndLeavesNoProcessBehind) {
  AskedToEndDuringAScriptsMovie({SIGHUP, SIGHUP});
}

}  // namespace
}  // namespace game
