// The layer's SDL desktop on an X server of the test's own, for one test:
// the server's display, SDL's X11 video driver and a desktop that is not
// headless, set in the environment while the object lives, and the layer's
// desktop switched to SDL; switched back to the null desktop when it goes.
// The server itself lives as long as the test program: SDL keeps its
// connection to the display it first opened.
#pragma once

#include <string>

#include "platform/testing/desktop.h"
#include "platform/testing/environment.h"
#include "platform/testing/xvfb_server.h"

namespace platform::test_support {

class SdlDesktopOnX {
 public:
  static test_hooks::XvfbServer& Server() {
    static test_hooks::XvfbServer server({640, 480, 24});
    return server;
  }

  SdlDesktopOnX() {
    if (!Server().Running()) {
      problem_ = Server().Error();
      return;
    }
    if (!test_hooks::UseDesktopDriver("sdl")) problem_ = "the SDL desktop could not be chosen";
  }
  ~SdlDesktopOnX() {
    if (problem_.empty()) test_hooks::UseDesktopDriver("null");
  }
  SdlDesktopOnX(const SdlDesktopOnX&) = delete;
  SdlDesktopOnX& operator=(const SdlDesktopOnX&) = delete;

  // Empty when the desktop runs on the server; else why not.
  const std::string& Problem() const { return problem_; }

 private:
  ScopedEnvironment display_{"DISPLAY", Server().Display().c_str()};
  ScopedEnvironment videoDriver_{"SDL_VIDEODRIVER", "x11"};
  ScopedEnvironment headless_{"VELMOR_HEADLESS", nullptr};
  // A session bus that is known, as in a player's session, though nobody
  // answers there: where none is known, SDL has D-Bus start one, which
  // forks this program, and the fork runs for a while before it becomes
  // the launcher (tests watch what this program forks).
  ScopedEnvironment sessionBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmor-test-session-bus"};
  std::string problem_;
};

}  // namespace platform::test_support
