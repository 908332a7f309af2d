// Xlib meets a lost connection inside whatever call was talking to the
// server, calls its I/O error handler and then exit(). An exit from there
// runs the exit handlers and thread-local destructors, which hide windows
// through SDL on the dead connection and wait for an answer forever. The
// handler set here hands the loss to the desktop, which ends the process
// without calling the display again; it never returns to Xlib.
#include "sdl/sdl_lost_display.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>

#include "desktop/desktop.h"
#include "desktop/display_loss.h"

namespace platform::sdl {
namespace {

// Xlib's handler type; the display pointer is not looked at.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

int OnConnectionLost(void*) { desktop::DisplayLost(); }

// Before SDL's video starts: whether it may open an X display.
bool MayOpenX() {
  const char* drivers = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return desktop::NamedDisplay("DISPLAY") != nullptr &&
         (drivers == nullptr || drivers[0] == '\0' || std::strstr(drivers, "x11") != nullptr);
}

}  // namespace

void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool opening = driver == nullptr;
  if (opening ? !MayOpenX() : std::strcmp(driver, "x11") != 0) return;
  // The Xlib SDL loads, not a copy of our own: its handler is the one that
  // counts. Before SDL opens the display it is loaded here, so that the
  // display going away while SDL opens it (or while the program looks at
  // it before its first window) ends the program the same way; that
  // reference is kept, and with it the handler, when SDL lets go of its
  // own. Once SDL runs, without it loaded there is no X connection to lose.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | (opening ? 0 : RTLD_NOLOAD));
  if (xlib == nullptr) return;
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnConnectionLost);
  if (!opening) dlclose(xlib);  // only this look's reference: SDL keeps its own
}

}  // namespace platform::sdl
