#include "desktop/display_loss.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/lock_order_record.h"
#include "desktop/desktop.h"
#include "platform/display_loss.h"
#include "win/kernel.h"

namespace platform::desktop {
namespace {

std::atomic<bool> gLost{false};
std::atomic<void (*)()> gLastCall{nullptr};
std::atomic<pid_t> gDesktopProcess{0};
// Another thread met the loss: the thread that shows the windows makes the
// last call at its next look at the desktop.
std::atomic<bool> gLastCallOwed{false};
thread_local bool tMakingLastCall = false;

void Say(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDERR_FILENO, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

// The last call may meet something that never ends (a lock the interrupted
// call held): the process ends all the same.
void EndSoonWhatever() {
  try {
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(kLastCallMs));
      _exit(kExitDisplayLost);
    }).detach();
  } catch (...) {
    // No thread to wait with: the last call is made without the bound.
  }
}

// The display's end often takes the program's terminal with it (a terminal
// window on that display, a remote session): its hangup, a write to a
// reader that went and the session's end would each end the process at
// once, cutting the last call short (the game's save half written). The
// process ends within the bound whatever comes.
void IgnoreTheSignalsOfTheEnd() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (const int signal : {SIGHUP, SIGPIPE, SIGTERM}) sigaction(signal, &ignore, nullptr);
}

// A thread that met the loss while another makes the last call: ending the
// process now would cut the game's save short. It never goes back to the
// display either.
[[noreturn]] void WaitForTheEnd() {
  for (;;) pause();
}

// On the thread that shows the windows, the game's own: no other thread
// changes the game while it is kept. The call that met the loss (a present,
// holding the presenter's lock) never goes on: the last call is checked as
// from a fresh start. A lock it truly needs that the interrupted call holds
// ends in the bound above.
[[noreturn]] void MakeLastCall() {
  tMakingLastCall = true;
  ForgetHeldLocks();
  if (void (*lastCall)() = gLastCall.load()) lastCall();
  _exit(kExitDisplayLost);
}

bool OnTheWindowsThread() {
  const DWORD windows = DesktopThreadId();
  return windows == 0 || windows == GetCurrentThreadId();
}

}  // namespace

void NoteDesktopProcess() { gDesktopProcess.store(getpid()); }

bool IsDisplayLost() { return gLost.load(std::memory_order_acquire); }

void DisplayLost() {
  // A copy of the program the desktop forked: the program keeps the game and
  // says what happened.
  if (const pid_t desktop = gDesktopProcess.load(); desktop != 0 && desktop != getpid()) _exit(kExitDisplayLost);
  IgnoreTheSignalsOfTheEnd();
  if (gLost.exchange(true)) {
    // The last call met the loss again (it drew, or pumped): it is over.
    if (tMakingLastCall) _exit(kExitDisplayLost);
    TakeOverLastCall();
    WaitForTheEnd();
  }
  const char* display = std::getenv("DISPLAY");
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%s: the display %s went away; the program ends.\n",
                                   program_invocation_short_name, display != nullptr ? display : "");
  if (length > 0) Say(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  EndSoonWhatever();
  if (OnTheWindowsThread()) MakeLastCall();
  gLastCallOwed.store(true);
  WakeDesktopWait();
  WaitForTheEnd();
}

void TakeOverLastCall() {
  if (OnTheWindowsThread() && gLastCallOwed.exchange(false)) MakeLastCall();
}

}  // namespace platform::desktop

void platformAtDisplayLoss(void (*lastCall)()) { platform::desktop::gLastCall.store(lastCall); }
