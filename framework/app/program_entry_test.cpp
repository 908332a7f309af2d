// The program's entry with stand-in start-up checks: what each way of
// ending gives as the program's exit code.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/program_entry.h"
#include "controllers/main_controller.h"
#include "win/kernel.h"

namespace {

std::int16_t Refuses(TMController**) { return 1; }

class ProgramEntryTest : public ::testing::Test {
 protected:
  int Run(StartupCheck check) {
    char commandLine[] = "";
    const int status = RunProgram(GetModuleHandleA(nullptr), commandLine, check);
    started_ = ProgramEngineManagers().Started();
    ExitVORLAK();
    return status;
  }
  std::uint16_t started_ = 0;
};

TEST_F(ProgramEntryTest, AGameThatCannotRunEndsWithOneLeavingTheManagersToTheExitHandler) {
  EXPECT_EQ(Run(Refuses), 1);
  EXPECT_EQ(started_, 0x3F);
  EXPECT_EQ(TApplication::Get(), nullptr);
  EXPECT_EQ(gController, nullptr);
}

}  // namespace
