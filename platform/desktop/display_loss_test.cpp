// The display going away inside a call of the layer that holds its locks
// (a present holds the presenter's, the GDI's): the program's last call
// still runs, its locks checked as if nothing were held, since the call
// that met the loss never goes on; then the process ends with 1. The
// signals that come with the display's end do not cut the last call short.
#include "desktop/display_loss.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/display_loss.h"
#include "platform/lock_order.h"

namespace platform::desktop {
namespace {

TEST(DisplayLossDeathTest, TheLastCallRunsThoughTheCallThatMetTheLossHeldLocks) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(
      {
        static RankedMutex presenting(LockRank::kPresenter);
        presenting.lock();
        platformAtDisplayLoss([] {
          // The game's automatic save takes the engine's locks, which come
          // before the presenter's.
          static RankedMutex engineHandles(LockRank::kEngineHandles);
          std::lock_guard saving(engineHandles);
          std::fputs("the game was saved\n", stderr);
        });
        DisplayLost();
      },
      ::testing::ExitedWithCode(kExitDisplayLost), "went away(.|\n)*the game was saved");
}

// The display's end often takes the program's terminal with it (a terminal
// window on that display, a remote session): the terminal hangs up, a
// reader of the program's output goes, the session ends. The game is kept
// all the same, and the process ends with 1, not by the signal.
TEST(DisplayLossDeathTest, TheSignalsThatComeWithTheDisplaysEndDoNotCutTheLastCallShort) {
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  for (const int signal : {SIGHUP, SIGPIPE, SIGTERM}) {
    EXPECT_EXIT(
        {
          static int raised;
          raised = signal;
          platformAtDisplayLoss([] {
            std::raise(raised);
            std::fputs("the game was kept\n", stderr);
          });
          DisplayLost();
        },
        ::testing::ExitedWithCode(kExitDisplayLost), "went away(.|\n)*the game was kept")
        << "signal " << signal;
  }
}

}  // namespace
}  // namespace platform::desktop
