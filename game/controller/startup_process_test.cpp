// The program's start with a step made to fail, run as its own process from
// a copy of its folder: the message the player sees and the exit code.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/program_process_test_support.h"

namespace game {
namespace {

using test_support::CopyProgramFolder;
using test_support::Count;
using test_support::RunProgram;
using test_support::RunResult;
using test_support::ScratchFolder;

TEST(StartupProcessTest, EachStepThatFailsShowsItsMessageAndEndsTheProgram) {
  struct Case {
    const char* what;
    const char* file;     // left out, or replaced by bytes that are no such file
    bool damaged;         // replaced rather than left out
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

}  // namespace
}  // namespace game
