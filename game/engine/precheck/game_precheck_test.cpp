// The program's start refuses to run without each file the game needs: run
// as its own process from a copy of the program folder that lacks the
// file, it shows the program's own message with the error icon and ends
// with exit code 1.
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

}  // namespace
}  // namespace game
