#include "desktop/display_loss.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "common/lock_order_record.h"
#include "platform/display_loss.h"

namespace platform::desktop {
namespace {

std::atomic<bool> gLost{false};
std::atomic<void (*)()> gLastCall{nullptr};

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

}  // namespace

bool IsDisplayLost() { return gLost.load(std::memory_order_relaxed); }

void DisplayLost() {
  // The last call met the loss again (it drew, or pumped): it is over.
  if (gLost.exchange(true)) _exit(kExitDisplayLost);
  const char* display = std::getenv("DISPLAY");
  char line[256];
  const int length = std::snprintf(line, sizeof line, "%s: the display %s went away; the program ends.\n",
                                   program_invocation_short_name, display != nullptr ? display : "");
  if (length > 0) Say(line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  EndSoonWhatever();
  // The call that met the loss (a present, holding the presenter's lock)
  // never goes on: the last call is checked as from a fresh start. A lock
  // it truly needs that the interrupted call holds ends in the bound above.
  ForgetHeldLocks();
  if (void (*lastCall)() = gLastCall.load()) lastCall();
  _exit(kExitDisplayLost);
}

}  // namespace platform::desktop

void platformAtDisplayLoss(void (*lastCall)()) { platform::desktop::gLastCall.store(lastCall); }
