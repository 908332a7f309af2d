// Which thread keeps the game when the display goes away: the program's
// last call runs on the thread that shows the windows, the game's own,
// whichever thread met the loss; a thread meeting it while the last call
// runs waits for the end instead of cutting it short; and a copy of the
// program forked to show a box of the desktop's own ends at once, leaving
// the game to the program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "desktop/display_loss.h"
#include "platform/display_loss.h"
#include "user/user_test_support.h"
#include "win/kernel.h"
#include "win/user.h"

namespace platform::desktop {
namespace {

using namespace std::chrono_literals;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

std::atomic<DWORD> gWindowsThread{0};

// A window this thread shows, which makes it the thread that shows the
// windows.
class AShownWindow {
 public:
  AShownWindow() {
    ShowWindow(window_, SW_SHOW);
    gWindowsThread = GetCurrentThreadId();
  }

 private:
  ScopedClass class_{"DisplayLossThreads"};
  ScopedWindow window_{class_, "shown", WS_OVERLAPPEDWINDOW};
};

void SayWhichThreadKeptTheGame() {
  std::fputs(GetCurrentThreadId() == gWindowsThread ? "kept by the thread that shows the windows\n"
                                                    : "kept by another thread\n",
             stderr);
}

TEST(DisplayLossThreadsDeathTest, AnotherThreadMeetingTheLossLeavesTheLastCallToTheThreadThatShowsTheWindows) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AShownWindow shown;
        platformAtDisplayLoss(SayWhichThreadKeptTheGame);
        std::thread([] { DisplayLost(); }).detach();
        // The game goes on looking at its messages.
        for (;;) {
          MSG msg;
          while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
          MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
      },
      ::testing::ExitedWithCode(kExitDisplayLost), "went away(.|\n)*kept by the thread that shows the windows");
}

TEST(DisplayLossThreadsDeathTest, AnotherThreadMeetingTheLossWhileTheGameIsKeptWaitsForTheEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        AShownWindow shown;
        platformAtDisplayLoss([] {
          std::thread([] { DisplayLost(); }).detach();
          // Time for the other thread to meet the loss, well within the
          // bound on the last call.
          std::this_thread::sleep_for(300ms);
          std::fputs("the game was kept\n", stderr);
        });
        DisplayLost();
      },
      ::testing::ExitedWithCode(kExitDisplayLost), "went away(.|\n)*the game was kept");
}

TEST(DisplayLossThreadsTest, AForkedCopyOfTheProgramEndsAtOnceLeavingTheGameToTheProgram) {
  AShownWindow shown;
  int said[2];
  ASSERT_EQ(pipe(said), 0);
  const pid_t copy = fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) {
    // The copy's connection breaks as the program's does.
    dup2(said[1], STDERR_FILENO);
    platformAtDisplayLoss([] { std::fputs("the copy kept the game\n", stderr); });
    DisplayLost();
  }
  close(said[1]);
  std::string heard;
  char bytes[256];
  for (ssize_t got; (got = read(said[0], bytes, sizeof bytes)) > 0;) heard.append(bytes, static_cast<std::size_t>(got));
  close(said[0]);
  int status = 0;
  ASSERT_EQ(waitpid(copy, &status, 0), copy);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitDisplayLost);
  EXPECT_EQ(heard, "") << "the copy wrote the game, or said the display went away as the program does";
}

}  // namespace
}  // namespace platform::desktop
