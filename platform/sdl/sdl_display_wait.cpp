#include "sdl/sdl_display_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace platform::sdl {
namespace {

// The display's connection: -2 until looked up, -1 when there is none to
// sleep on (not X, or gone).
std::atomic<int> gDisplayFd{-2};
// Written by wakers, read by the desktop thread; -1 until made.
std::atomic<int> gWakeFd{-1};

// Whether the client's buffer may hold what poll() cannot see. Only a pump
// empties it, and pumping costs several reads of the connection, so a sleep
// pumps first only when SDL talked to the display since the last pump (it
// reads the connection whenever it waits for a reply), and at least once a
// second for SDL's own timed work in its pump (keeping the screen saver
// off). A still card then sleeps without reading the connection at all.
std::atomic<bool> gTalkedSincePump{true};
std::atomic<Uint64> gPumpedMs{0};
constexpr Uint64 kPumpAtLeastEveryMs = 1000;

bool BufferMayHoldEvents(Uint64 now) {
  return gTalkedSincePump.load() || now - gPumpedMs.load() >= kPumpAtLeastEveryMs;
}

int DisplayFd(SDL_Window* shown) {
  const int known = gDisplayFd.load();
  if (known != -2 || shown == nullptr) return known;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  int fd = SDL_GetWindowWMInfo(shown, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11
               ? ConnectionNumber(info.info.x11.display)
               : -1;
  if (fd >= 0 && gWakeFd.load() < 0) {
    const int made = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (made < 0) fd = -1;
    else gWakeFd.store(made);
  }
  gDisplayFd.store(fd);
  return fd;
}

}  // namespace

DisplayWait WaitOnDisplay(SDL_Window* shown, int timeoutMs) {
  const int display = DisplayFd(shown);
  if (display < 0) return DisplayWait::kUnavailable;
  if (BufferMayHoldEvents(SDL_GetTicks64())) PumpDisplayEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) return DisplayWait::kNothingSent;
  const int wake = gWakeFd.load();
  pollfd fds[2] = {{display, POLLIN, 0}, {wake, POLLIN, 0}};
  if (poll(fds, 2, timeoutMs) < 0) return DisplayWait::kDisplaySent;
  if ((fds[1].revents & POLLIN) != 0) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wake, &count, sizeof count);
  }
  // A display that hung up is slept on no more: SDL finds out what became
  // of it.
  if ((fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) gDisplayFd.store(-1);
  return fds[0].revents != 0 ? DisplayWait::kDisplaySent : DisplayWait::kNothingSent;
}

void PumpDisplayEvents() {
  gTalkedSincePump.store(false);
  SDL_PumpEvents();
  gPumpedMs.store(SDL_GetTicks64());
}

void NoteDisplayTalkedTo() { gTalkedSincePump.store(true); }

bool WakeDisplayWait() {
  const int wake = gWakeFd.load();
  if (wake < 0 || gDisplayFd.load() < 0) return false;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake, &one, sizeof one);
  return true;
}

}  // namespace platform::sdl
