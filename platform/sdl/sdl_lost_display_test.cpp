// The X server going away under the SDL desktop, on an X server of the
// test's own: wherever the thread that shows the windows meets the loss,
// whatever locks that call holds, the program says so, makes its last call
// (the game's automatic save, which takes the engine's file and handle
// locks) and ends with 1. Each case runs in a process of its own with a
// server of its own, which the test kills.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <optional>

#include "desktop/display_loss.h"
#include "platform/display_loss.h"
#include "platform/lock_order.h"
#include "platform/testing/desktop.h"
#include "platform/testing/environment.h"
#include "platform/testing/sdl_desktop_on_x.h"
#include "user/user_test_support.h"
#include "win/gdi.h"

namespace platform::sdl {
namespace {

using platform::test_support::ScopedEnvironment;
using platform::test_support::SdlDesktopOnX;
using platform::user::test::DrainQueue;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

// What the game's automatic save takes: the engine's list of open files and
// one of its handle tables, both before every lock of the layer.
void KeepTheGame() {
  static RankedMutex openFiles(LockRank::kEngineOpenFiles);
  static RankedMutex handles(LockRank::kEngineHandles);
  std::lock_guard files(openFiles);
  std::lock_guard table(handles);
  std::fputs("the game was kept\n", stderr);
}

void Paint(HWND window, COLORREF colour) {
  HDC dc = GetDC(window);
  HBRUSH brush = CreateSolidBrush(colour);
  RECT all{0, 0, 320, 200};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  ReleaseDC(window, dc);
}

// A window shown on the server's display and presented once; the server
// then goes away and `meet` has the desktop thread talk to it.
void LoseTheDisplay(void (*meet)(HWND)) {
  ScopedEnvironment windowed("VELMOR_WINDOWED", "1");
  SdlDesktopOnX desktop;
  if (!desktop.Problem().empty()) {
    std::fprintf(stderr, "no desktop: %s\n", desktop.Problem().c_str());
    std::_Exit(2);
  }
  ScopedClass windowClass("LostDisplay");
  ScopedWindow window(CreateWindowExA(0, windowClass.name(), "lost display", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                      nullptr, nullptr, nullptr, nullptr));
  ShowWindow(window, SW_SHOW);
  Paint(window, RGB(200, 40, 40));
  for (int i = 0; i < 10; ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    DrainQueue();
  }
  if (platform::test_hooks::IsHeadless()) {
    std::fputs("the SDL desktop did not open\n", stderr);
    std::_Exit(2);
  }
  platformAtDisplayLoss(KeepTheGame);
  SdlDesktopOnX::Server().Kill();
  meet(window);
  std::fputs("the loss went unseen\n", stderr);
  std::_Exit(3);
}

TEST(SdlLostDisplayDeathTest, TheProgramSaysSoKeepsTheGameAndEndsWhereverTheDisplayIsLost) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    void (*meet)(HWND);
  };
  const Case cases[] = {
      {"a frame being shown, the presenter's lock held",
       [](HWND window) {
         Paint(window, RGB(40, 200, 40));
         GdiFlush();
       }},
      {"a look at the messages in a movie's time slice, the movie library's lock held",
       [](HWND) {
         static RankedRecursiveMutex movieApi(LockRank::kMovieApi);
         std::lock_guard slice(movieApi);
         MSG msg;
         PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
       }},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(LoseTheDisplay(c.meet), ::testing::ExitedWithCode(desktop::kExitDisplayLost),
                "went away(.|\n)*the game was kept")
        << c.what;
  }
}

}  // namespace
}  // namespace platform::sdl
