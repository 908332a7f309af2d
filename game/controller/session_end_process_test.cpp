// The program as a process on the SDL desktop of an X server of the test's
// own. The player clicks to the tower's pool, whose flame plays to its end
// before the script goes on, and the desktop ends the session (SIGTERM)
// while it plays: the game asks with its own box, drawn in its window (so
// on its main thread). Killed then, it leaves no process behind: the X
// desktop's own box would run in a process the program forks, which
// outlives it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "platform/testing/xvfb_server.h"
#include "testing/program_process_test_support.h"

namespace game {
namespace {

using platform::test_hooks::XvfbServer;
using test_support::CopyProgramFolder;
using test_support::ProgramProcess;
using test_support::ScratchFolder;

using namespace std::chrono_literals;

constexpr char kSaveQuestion[] = "Do you want to save the changes to your game?";

// The test's own connection to the X server: it looks at what the
// program's window shows and clicks into it as the server would deliver a
// click.
class XDesktop {
 public:
  explicit XDesktop(const std::string& name) : display_(XOpenDisplay(name.c_str())) {
    // The program may make its desktop window again (a change of screen
    // mode): a request on the old one fails and is tried again.
    previousHandler_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XDesktop() {
    if (display_ != nullptr) XCloseDisplay(display_);
    XSetErrorHandler(previousHandler_);
  }
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool Connected() const { return display_ != nullptr; }

  // The program's desktop window: the largest window shown on the screen;
  // 0 while there is none.
  Window ProgramWindow() const {
    Window root = DefaultRootWindow(display_);
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return 0;
    Window largest = 0;
    long largestArea = 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display_, children[i], &attributes) == 0 || attributes.map_state != IsViewable) continue;
      const long area = static_cast<long>(attributes.width) * attributes.height;
      if (area > largestArea) {
        largest = children[i];
        largestArea = area;
      }
    }
    if (children != nullptr) XFree(children);
    return largest;
  }

  // The pixels of a part of the program's window, as the server holds
  // them; empty while it has none.
  std::string Picture(int x, int y, int width, int height) const {
    const Window window = ProgramWindow();
    if (window == 0) return {};
    XImage* image = XGetImage(display_, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    std::string pixels(image->data, static_cast<std::size_t>(image->bytes_per_line) * image->height);
    XDestroyImage(image);
    return pixels;
  }

  // A click of the left button at a point of the program's window.
  void Click(int x, int y) {
    const Window window = ProgramWindow();
    XEvent event{};
    event.xbutton.display = display_;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display_);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = event.xbutton.x_root = x;
    event.xbutton.y = event.xbutton.y_root = y;
    event.xbutton.same_screen = True;
    event.type = MotionNotify;
    XSendEvent(display_, window, True, PointerMotionMask, &event);
    event.type = ButtonPress;
    event.xbutton.button = Button1;
    XSendEvent(display_, window, True, ButtonPressMask, &event);
    event.type = ButtonRelease;
    event.xbutton.state = Button1Mask;
    XSendEvent(display_, window, True, ButtonReleaseMask, &event);
    XFlush(display_);
  }

 private:
  Display* display_;
  XErrorHandler previousHandler_ = nullptr;
};

// Polls until the condition holds; false past the time.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(SessionEndProcessTest, TheSessionsEndDuringAScriptsMovieAsksInTheGamesWindowAndLeavesNoProcessBehind) {
  // The screen the size the game asks for: its 608 x 436 window stands in
  // the middle, unscaled.
  XvfbServer server({640, 480, 24});
  ASSERT_TRUE(server.Running()) << server.Error();
  constexpr int kLeft = (640 - 608) / 2;
  constexpr int kTop = (480 - 436) / 2;

  ScratchFolder scratch;
  const auto folder = scratch.root() / "program";
  CopyProgramFolder(VELMOR_PROGRAM_DIR, folder, {});
  ProgramProcess program(folder, scratch.root(), server.Display());
  ASSERT_TRUE(program.Started());
  XDesktop desktop(server.Display());
  ASSERT_TRUE(desktop.Connected());
  // The view of the game. A card without movement stands still once the
  // program has shown it and run its scripts; a click then goes to the next
  // card, whose picture the test waits for. A click the game ignored (its
  // scripts still running) changes nothing, and is given again.
  const auto view = [&] { return desktop.Picture(kLeft, kTop, 608, 392); };
  const auto stillFor = [&](std::chrono::milliseconds quiet) {
    return WaitFor(
        [&] {
          const std::string before = view();
          std::this_thread::sleep_for(quiet);
          return !before.empty() && before.find_first_not_of('\0') != std::string::npos && view() == before;
        },
        60s);
  };
  const auto goTo = [&](int x, int y) {
    if (!stillFor(1s)) return false;
    const std::string before = view();
    for (int attempt = 0; attempt < 4; ++attempt) {
      desktop.Click(kLeft + x, kTop + y);
      const bool changed = WaitFor(
          [&] {
            const std::string shown = view();
            return !shown.empty() && shown != before;
          },
          10s);
      if (changed) return true;
    }
    return false;
  };
  // The window lets its first click go by (the server's pointer arrives in
  // it): that one goes where the entrance has no hotspot.
  ASSERT_TRUE(stillFor(1s)) << program.Errors();
  desktop.Click(kLeft + 20, kTop + 60);
  ASSERT_TRUE(goTo(480, 250)) << "the lever opens the door";
  ASSERT_TRUE(goTo(300, 150)) << "the hall";
  ASSERT_TRUE(goTo(300, 200)) << "the tower";
  std::this_thread::sleep_for(2s);
  // The pool's flame plays for a second (the tower's water moves all the
  // while: its picture tells nothing).
  desktop.Click(kLeft + 300, kTop + 200);
  std::this_thread::sleep_for(400ms);
  program.Signal(SIGTERM);

  ASSERT_TRUE(program.WaitForError(kSaveQuestion, 10s)) << program.Errors();
  std::this_thread::sleep_for(500ms);
  const std::string errors = program.Errors();
  const std::size_t asked = errors.find(kSaveQuestion);
  EXPECT_NE(errors.find("drawn in the program's window", asked), std::string::npos) << errors;
  EXPECT_EQ(errors.find("shown by the desktop"), std::string::npos) << errors;
  program.Kill();
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(program.GroupRemains()) << "a process the program started outlives it";
}

}  // namespace
}  // namespace game
