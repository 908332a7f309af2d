// The SDL desktop on an X server of the test's own: the thread that shows
// the windows, waiting for its messages, sleeps on the display's connection
// until the display sends something (a request to close the window),
// another thread posts to it, or its time is up; it does not look at the
// display every few milliseconds meanwhile, nor leaves what the display
// sent waiting in the client's buffer.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/testing/desktop.h"
#include "platform/testing/environment.h"
#include "platform/testing/sdl_desktop_on_x.h"
#include "sdl/sdl_display_wait.h"
#include "sdl/sdl_windows.h"
#include "user/user_test_support.h"

namespace platform::sdl {
namespace {

using namespace std::chrono_literals;
using platform::test_support::ScopedEnvironment;
using platform::test_support::SdlDesktopOnX;
using platform::user::test::DrainQueue;
using platform::user::test::ScopedClass;
using platform::user::test::ScopedWindow;

long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// From another thread: the desktop asks the program's windows to close, as
// the server tells it (the window manager's close button).
void AskTheWindowsToClose(const std::string& displayName) {
  Display* display = XOpenDisplay(displayName.c_str());
  if (display == nullptr) return;
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Window root = DefaultRootWindow(display);
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, root, &root, &parent, &children, &count);
  for (unsigned i = 0; i < count; ++i) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = children[i];
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, children[i], False, NoEventMask, &event);
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(display);
}

// SDL's own connection to the display.
Display* ConnectionOf(HWND window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* shown = DesktopWindowOf(window);
  if (shown == nullptr || SDL_GetWindowWMInfo(shown, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  return info.info.x11.display;
}

// Takes the messages waiting without handing them to the window (a close
// request would end it); a window asked to paint counts as painted.
void DropMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_PAINT) ValidateRect(msg.hwnd, nullptr);
  }
}

class SdlDisplayWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    windowed_.emplace("VELMOR_WINDOWED", "1");
    desktop_.emplace();
    ASSERT_EQ(desktop_->Problem(), "");
    window_.emplace(CreateWindowExA(0, class_.name(), "wait test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                                    nullptr, nullptr, nullptr));
    ShowWindow(*window_, SW_SHOW);
    ASSERT_FALSE(platform::test_hooks::IsHeadless())
        << "the SDL desktop opened on " << SdlDesktopOnX::Server().Display();
    // What the server says of the new window comes in the first moments.
    for (int i = 0; i < 20; ++i) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      DrainQueue();
    }
  }
  void TearDown() override {
    window_.reset();
    DrainQueue();
    desktop_.reset();
    windowed_.reset();
  }

  struct Waited {
    DWORD result;
    std::chrono::milliseconds took;
    long switches;
  };
  static Waited Wait(DWORD ms) {
    const long before = VoluntarySwitches();
    const auto began = std::chrono::steady_clock::now();
    const DWORD result = MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
    return Waited{result,
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began),
                  VoluntarySwitches() - before};
  }

  std::optional<ScopedEnvironment> windowed_;
  std::optional<SdlDesktopOnX> desktop_;
  ScopedClass class_{"SdlDisplayWait"};
  std::optional<ScopedWindow> window_;
};

TEST_F(SdlDisplayWaitTest, SleepsOnTheDisplayUntilItsTimeIsUp) {
  const Waited waited = Wait(300);
  EXPECT_EQ(waited.result, static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_GE(waited.took, 290ms);
  EXPECT_LE(waited.switches, 5) << "woke " << waited.switches << " times in " << waited.took.count() << " ms";
}

TEST_F(SdlDisplayWaitTest, WakesForWhatTheDisplaySendsAndForAnotherThreadsPost) {
  const std::string name = SdlDesktopOnX::Server().Display();
  for (const bool fromTheDisplay : {true, false}) {
    std::thread other([&, window = window_->get()] {
      std::this_thread::sleep_for(150ms);
      if (fromTheDisplay) AskTheWindowsToClose(name);
      else PostMessageA(window, WM_USER, 0, 0);
    });
    const Waited waited = Wait(3000);
    other.join();
    EXPECT_EQ(waited.result, static_cast<DWORD>(WAIT_OBJECT_0)) << (fromTheDisplay ? "the display" : "a post");
    EXPECT_GE(waited.took, 140ms);
    EXPECT_LT(waited.took, 1500ms) << (fromTheDisplay ? "the display" : "a post") << " woke it";
    EXPECT_LE(waited.switches, 5);
    DropMessages();
  }
}

}  // namespace
}  // namespace platform::sdl

namespace platform::sdl {
namespace {

// The display's sleep itself, as the desktop thread takes it between its
// looks at SDL's queue: each case starts quiet, a while after the last look.
class DisplaySleepTest : public SdlDisplayWaitTest {
 protected:
  void StartQuiet() {
    PumpDisplayEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Shorter than the longest the sleeps go without a look.
    std::this_thread::sleep_for(300ms);
  }
  SDL_Window* Shown() const { return DesktopWindowOf(*window_); }
  static bool Queued(Uint8 windowEvent) {
    SDL_Event events[64];
    const int count = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    return std::any_of(events, events + std::max(count, 0),
                       [&](const SDL_Event& event) { return event.window.event == windowEvent; });
  }
};

// The close request reaches SDL's connection while the program talks to the
// display: SDL reads its replies (as when it puts a picture on the display)
// and the request lands in the client's buffer, where poll() does not see
// it. The sleep that follows must take it from there rather than sleep.
TEST_F(DisplaySleepTest, WhatTheProgramReadWhileItTalkedToTheDisplayIsTakenBeforeTheSleep) {
  Display* connection = ConnectionOf(*window_);
  ASSERT_NE(connection, nullptr);
  StartQuiet();
  AskTheWindowsToClose(SdlDesktopOnX::Server().Display());
  std::this_thread::sleep_for(50ms);
  XSync(connection, False);
  ASSERT_GT(XEventsQueued(connection, QueuedAlready), 0) << "the request is not in the client's buffer";
  SetWindowTextA(*window_, "wait test, retitled");

  const auto began = std::chrono::steady_clock::now();
  WaitOnDisplay(Shown(), 3000);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 500ms) << "the request waited in the client's buffer";
  EXPECT_TRUE(Queued(SDL_WINDOWEVENT_CLOSE));
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace
}  // namespace platform::sdl
