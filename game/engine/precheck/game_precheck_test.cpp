// The program's start refuses to run without each file the game needs, and
// without a sound output: run as its own process from a copy of the program
// folder that lacks the file, or where no sound output is to be had, it
// shows its message and ends with exit code 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "precheck/game_precheck.h"
#include "testing/program_process_test_support.h"

namespace game {
namespace {

constexpr char kMissingFilesMessage[] =
    "message box \"Velmor\" (type 0x10): Some files Velmor needs are unavailable. Please reinstall Velmor (your "
    "saved games will not be lost.)\nWe will now quit.";

using test_support::CopyProgramFolder;
using test_support::Count;
using test_support::RunOptions;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::ScratchFolder;

TEST(GamePrecheckTest, EachMissingFileStopsTheProgramWithItsOwnMessage) {
  // The layer loads the library "menus.dll" from menus.so.
  std::vector<std::vector<std::string>> cases;
  for (const char* name : kRequiredGameFiles)
    cases.push_back({std::string(name) == "menus.dll" ? "menus.so" : std::string(name)});
  // Two missing: one message, for the first.
  cases.push_back({"menus.so", "velmor.cfg"});
  for (const std::vector<std::string>& missing : cases) {
    ScratchFolder scratch;
    CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch.root() / "program", missing);
    const RunResult run = RunProgram(scratch.root() / "program", scratch.root());
    EXPECT_EQ(run.status, 1) << missing.front() << "\n" << run.errors;
    EXPECT_EQ(Count(run.errors, kMissingFilesMessage), 1) << missing.front() << "\n" << run.errors;
    EXPECT_EQ(Count(run.errors, "message box"), 1) << missing.front();
  }
}

// SDL finds no sound driver to play on. The layer's null output stands in
// only where it is chosen, by a headless run or by the player's setting:
// without it the start says that the game needs a sound output and ends;
// with it the game starts, and ends well when asked to close.
TEST(GamePrecheckTest, NoSoundOutputStopsTheProgramUnlessTheNullOutputIsChosen) {
  constexpr char kNoSoundMessage[] = "message box \"Velmor\" (type 0x0): The game needs a sound output.";
  // What the program traces once its frame window is up: it runs.
  constexpr char kWindowShown[] = "show ";
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool runs;
  };
  const Case cases[] = {
      {"no sound output", {"VELMOR_HEADLESS=0", "SDL_AUDIODRIVER=nosuchdriver"}, false},
      {"the null output chosen", {"VELMOR_HEADLESS=0", "SDL_AUDIODRIVER=nosuchdriver", "VELMOR_NULL_AUDIO=1"}, true},
      {"a headless run", {"VELMOR_HEADLESS=1", "SDL_AUDIODRIVER=nosuchdriver"}, true},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    CopyProgramFolder(VELMOR_PROGRAM_DIR, scratch.root() / "program", {});
    const RunOptions options{c.environment, c.runs ? kWindowShown : ""};
    const RunResult run = RunProgram(scratch.root() / "program", scratch.root(), options);
    if (c.runs) {
      EXPECT_EQ(run.status, 0) << c.what << "\n" << run.errors;
      EXPECT_NE(run.errors.find(kWindowShown), std::string::npos) << c.what << "\n" << run.errors;
      EXPECT_EQ(Count(run.errors, "message box"), 0) << c.what << "\n" << run.errors;
    } else {
      EXPECT_EQ(run.status, 1) << c.what << "\n" << run.errors;
      EXPECT_EQ(Count(run.errors, kNoSoundMessage), 1) << c.what << "\n" << run.errors;
      EXPECT_EQ(Count(run.errors, "message box"), 1) << c.what << "\n" << run.errors;
    }
  }
}

}  // namespace
}  // namespace game
