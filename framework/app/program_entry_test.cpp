// The program's entry with stand-in start-up checks: what each way of
// ending gives as the program's exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/program_entry.h"
#include "controllers/main_controller.h"
#include "win/kernel.h"

namespace {

std::int16_t Refuses(TMController**) { return 1; }
bool gChecked = false;
std::int16_t NotesItRan(TMController**) {
  gChecked = true;
  return 1;
}
std::int16_t ThrowsAStandardException(TMController**) { throw std::runtime_error("out of luck"); }
std::int16_t ThrowsSomethingElse(TMController**) { throw 7; }

// A controller whose start-up throws, once the application has started.
class ThrowingController : public TMController {
 public:
  using TMController::Init;
  std::int16_t Init(std::int32_t) override { throw std::runtime_error("no controller"); }
};
std::int16_t MakesAThrowingController(TMController** slot) {
  *slot = new ThrowingController;
  return 0;
}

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

TEST_F(ProgramEntryTest, AnExceptionThatEscapesEndsWithAFailureCodeAfterAnOrderlyShutdown) {
  for (StartupCheck check : {ThrowsAStandardException, ThrowsSomethingElse, MakesAThrowingController}) {
    EXPECT_EQ(Run(check), kExitUnhandledException);
    EXPECT_EQ(started_ & 0x3F, 0x3F);
    EXPECT_EQ(TApplication::Get(), nullptr);
    EXPECT_EQ(gController, nullptr);
  }
}

// Ctrl+C while the program looked for a copy of itself already running
// (which may take a few seconds when one does not answer): it ends at once
// with 0, as a closed program does, without starting.
TEST_F(ProgramEntryTest, AnInterruptBeforeTheStartEndsTheProgramWithoutStartingIt) {
  CloseFrameWindowOnSignals();
  std::raise(SIGINT);
  gChecked = false;
  EXPECT_EQ(Run(NotesItRan), 0);
  StopClosingFrameWindowOnSignals();
  EXPECT_FALSE(gChecked);
  EXPECT_EQ(started_, 0);
}

}  // namespace
