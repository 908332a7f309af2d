// The program's start with a step made to fail, run as its own process from
// a copy of its folder: the message the player sees and the exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "testing/program_process_test_support.h"

namespace game {
namespace {

using test_support::CopyProgramFolder;
using test_support::Count;
using test_support::RunningProgram;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::ScratchFolder;

TEST(StartupProcessTest, EachStepThatFailsShowsItsMessageAndEndsTheProgram) {
  struct Case {
    const char* what;
    const char* file;                   // left out, or replaced by bytes that are no such file
    bool damaged;                       // replaced rather than left out
    std::vector<const char*> messages;  // the message boxes, in order
    int status;
  };
  const Case cases[] = {
      // The hardware checks read the movie library's version from the
      // loaded library: without it the program says the library is too old.
      {"no movie library", "CINCORE.so", false, {"The game's movie library is out of date."}, 1},
      // Nor does a movie library whose registry is missing or damaged stay
      // loaded: the player is told so here, before the game's movies would
      // fail to start without a word.
      {"no movie registry", "CINREG.so", false, {"The game's movie library is out of date."}, 1},
      {"a damaged movie registry", "CINREG.so", true, {"The game's movie library is out of date."}, 1},
      // The menus library cannot be loaded: the controller does not start.
      {"a damaged menus library", "menus.so", true, {}, 1},
      // The starting stack's archive cannot be read: the player is told its
      // data cannot be read, the new game cannot start, and the game ends
      // by itself.
      {"a damaged stack",
       "data/a_data.vlk",
       true,
       {"The game's data could not be read from its disc. The game ends.",
        "The game could not open its first area and ends."},
       0},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const auto folder = scratch.root() / "program";
    CopyProgramFolder(VELMOR_PROGRAM_DIR, folder, {c.file});
    if (c.damaged) std::ofstream(folder / c.file, std::ios::binary) << "not what the program expects here";
    const RunResult run = RunProgram(folder, scratch.root());
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors;
    EXPECT_EQ(Count(run.errors, "message box"), static_cast<int>(c.messages.size())) << c.what << "\n" << run.errors;
    std::size_t at = 0;
    for (const char* message : c.messages) {
      at = run.errors.find(message, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << message << "\n" << run.errors;
    }
  }
}

// With no display named and running without a screen not chosen, nothing
// of the program could be seen: it says so and ends with 1 at once, never
// running unseen (where a later start would take it for a copy with a
// window and hand over to it).
TEST(StartupProcessTest, WithNoDisplayNamedTheProgramSaysSoAndEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {"no display named", {"VELMOR_HEADLESS=", "SDL_VIDEODRIVER="}},
      {"the displays' settings left empty", {"DISPLAY=", "WAYLAND_DISPLAY=", "VELMOR_HEADLESS=0", "SDL_VIDEODRIVER="}},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const auto folder = scratch.root() / "program";
    CopyProgramFolder(VELMOR_PROGRAM_DIR, folder, {});
    for (const char* start : {"the first start", "a later start"}) {
      const RunResult run = RunProgram(folder, scratch.root(), {c.environment, ""});
      EXPECT_EQ(run.status, 1) << c.what << ", " << start << "\n" << run.errors;
      EXPECT_NE(run.errors.find("no display is named"), std::string::npos) << c.what << ", " << start << "\n"
                                                                           << run.errors;
      EXPECT_EQ(run.errors.find("already running"), std::string::npos) << c.what << ", " << start << "\n" << run.errors;
    }
  }
}

// A player's folders may lie deep (the data, settings and runtime folders'
// paths longer than a socket's address or a library's buffers hold): the
// program runs there as anywhere, and ends well when asked to close.
TEST(StartupProcessTest, AProgramWhoseUsersFoldersLieDeepRunsAndEndsWell) {
  ScratchFolder scratch;
  const auto folder = scratch.root() / "program";
  CopyProgramFolder(VELMOR_PROGRAM_DIR, folder, {});
  const std::filesystem::path deep = scratch.root() / std::string(150, 'd');
  std::filesystem::create_directories(deep);
  const RunResult run = RunProgram(folder, deep, {{}, "show "});
  EXPECT_EQ(run.status, 0) << run.errors;
}

// Freezes the copy while no copy holds the order of the copies (each holds
// it for moments as it makes itself known and reads the others): a copy
// frozen holding it keeps later ones from making themselves known, which
// the window search's own tests cover. False when it could not be frozen.
bool FreezeHoldingNoOrder(RunningProgram& copy, const std::filesystem::path& order) {
  using namespace std::chrono_literals;
  const platform::UniqueFd file(open(order.c_str(), O_RDWR | O_CLOEXEC));
  if (!file) return false;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (!copy.running() || std::chrono::steady_clock::now() > deadline) return false;
    copy.WaitForEnd(1ms);
  }
  // Held until the copy is stopped; closing the file lets it go.
  return copy.Freeze(60s);
}

// A first copy that stops answering (frozen while it starts, or with its
// window up) keeps a later start waiting a few seconds at most: the later
// copy says the program runs but does not answer, and ends with 0 as a
// second copy does. Ctrl+C ends a later copy while it waits, before it
// would have said so.
TEST(StartupProcessTest, ACopyStartedWhileTheFirstDoesNotAnswerWaitsAFewSecondsAtMost) {
  using namespace std::chrono_literals;
  constexpr char kDoesNotAnswer[] = "does not answer";
  struct Case {
    const char* what;
    bool withItsWindow;  // frozen once its window shows, else as soon as it is known
  };
  for (const Case& c : {Case{"frozen while it starts", false}, Case{"frozen with its window up", true}}) {
    ScratchFolder scratch;
    const auto folder = scratch.root() / "program";
    CopyProgramFolder(VELMOR_PROGRAM_DIR, folder, {});
    RunningProgram first(folder, scratch.root());
    ASSERT_TRUE(first.started()) << c.what;
    // Where the copies of one desktop make themselves known: a copy is
    // known (its socket there, named by its process) once it has begun to
    // look for the others, its handling of Ctrl+C in place by then; it
    // shows no window yet while its mark is there too.
    const std::filesystem::path known =
        scratch.root() / "XDG_RUNTIME_DIR" / ("velmor-windows-" + std::to_string(getuid())) / "headless";
    const auto isKnown = [&](const RunningProgram& copy) {
      return std::filesystem::exists(known / std::to_string(copy.pid()));
    };
    const auto showsItsWindow = [&](const RunningProgram& copy) {
      return !std::filesystem::exists(known / (std::to_string(copy.pid()) + ".starting"));
    };
    // Waits until the copy is known (or has ended): whether it is.
    const auto waitUntilKnown = [&](RunningProgram& copy) {
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (!isKnown(copy) && copy.running() && std::chrono::steady_clock::now() < deadline) copy.WaitForEnd(10ms);
      return isKnown(copy);
    };
    const auto frozenWhen = [&] { return isKnown(first) && (!c.withItsWindow || showsItsWindow(first)); };
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!frozenWhen() && first.running() && std::chrono::steady_clock::now() < deadline) first.WaitForEnd(10ms);
    ASSERT_TRUE(frozenWhen()) << c.what << "\n" << first.Errors();
    ASSERT_TRUE(FreezeHoldingNoOrder(first, known / "order")) << c.what << "\n" << first.Errors();

    // The wait is timed from the moment the second copy looks, not from
    // its start, which a loaded machine may take many seconds over.
    RunningProgram second(folder, scratch.root());
    ASSERT_TRUE(waitUntilKnown(second)) << c.what << "\n" << second.Errors();
    const auto looked = std::chrono::steady_clock::now();
    ASSERT_TRUE(second.WaitForError(kDoesNotAnswer, 60s)) << c.what << "\n" << second.Errors();
    EXPECT_LT(std::chrono::steady_clock::now() - looked, 15s) << c.what << ": the second copy waited unseen";
    ASSERT_TRUE(second.WaitForEnd(60s)) << c.what << "\n" << second.Errors();
    EXPECT_EQ(second.status(), 0) << c.what << "\n" << second.Errors();

    // Ctrl+C once the third copy waits for the first: it ends with 0
    // without having waited its time out.
    RunningProgram third(folder, scratch.root());
    ASSERT_TRUE(waitUntilKnown(third)) << c.what << "\n" << third.Errors();
    third.Signal(SIGINT);
    ASSERT_TRUE(third.WaitForEnd(60s)) << c.what << ": Ctrl+C did not end the waiting copy";
    EXPECT_EQ(third.status(), 0) << c.what << "\n" << third.Errors();
    EXPECT_EQ(third.Errors().find(kDoesNotAnswer), std::string::npos)
        << c.what << ": the waiting copy waited its time out\n"
        << third.Errors();
    first.Kill();
  }
}

}  // namespace
}  // namespace game
