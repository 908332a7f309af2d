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

#include "desktop/display_loss.h"

namespace platform::sdl {
namespace {

// Xlib's handler type; the display pointer is not looked at.
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

int OnConnectionLost(void*) { desktop::DisplayLost(); }

}  // namespace

void WatchForLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  // The Xlib SDL loaded, not a copy of our own: its handler is the one that
  // counts. Without it loaded there is no X connection to lose.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnConnectionLost);
  dlclose(xlib);  // only this look's reference: SDL keeps its own
}

}  // namespace platform::sdl
