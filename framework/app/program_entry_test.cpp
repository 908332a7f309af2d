// The program's entry with stand-in start-up checks: what each way of
// ending gives as the program's exit code.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <stdexcept>

#include "app/application.h"
#include "app/close_on_signal.h"
#include "app/program_entry.h"
#include "controllers/main_controller.h"
#include "platform/testing/peer_windows.h"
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

// Ctrl+C before the program looks for a copy of itself already running,
// or while it looks (which may take a few seconds when one does not
// answer): it ends at once with 0, as a closed program does, without
// starting, and without waiting for a copy that does not answer.
TEST_F(ProgramEntryTest, AnInterruptBeforeTheStartEndsTheProgramWithoutStartingIt) {
  platform::test_support::PeerWindowsSocket silentCopy(11);  // its questions never taken
  ASSERT_TRUE(silentCopy.Bound());
  CloseFrameWindowOnSignals();
  std::raise(SIGINT);
  gChecked = false;
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(NotesItRan), 0);
  const auto took = std::chrono::steady_clock::now() - began;
  StopClosingFrameWindowOnSignals();
  silentCopy.StopListening();
  EXPECT_FALSE(gChecked);
  EXPECT_EQ(started_, 0);
  EXPECT_LT(took, std::chrono::seconds(2)) << "waited for the copy that does not answer";
}

}  // namespace
