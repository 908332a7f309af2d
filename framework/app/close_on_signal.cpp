#include "app/close_on_signal.h"

#include <signal.h>

#include <atomic>
#include <csignal>

#include "platform/signal_wake.h"
#include "win/user.h"

namespace {

// Signals land on any thread, the layer's own included: the flag must be
// both safe to write from a handler and seen by the main thread.
std::atomic<std::sig_atomic_t> gCloseSignalled{0};
static_assert(std::atomic<std::sig_atomic_t>::is_always_lock_free);
// Counted before the flag is raised: whoever sees the flag then counts
// the signal that raised it.
std::atomic<std::uint32_t> gCloseSignals{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

struct SavedHandlers {
  bool installed = false;
  struct sigaction interrupt {};
};
SavedHandlers gSaved;

void OnCloseSignal(int) {
  gCloseSignals.fetch_add(1);
  gCloseSignalled.store(1);
  // The run loop may be asleep until its next timer: it looks now.
  platformWakeForSignal();
}

}  // namespace

void CloseFrameWindowOnSignals() {
  if (gSaved.installed) return;
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gSaved.interrupt);
  gSaved.installed = true;
}

void StopClosingFrameWindowOnSignals() {
  if (!gSaved.installed) return;
  sigaction(SIGINT, &gSaved.interrupt, nullptr);
  gSaved.installed = false;
  gCloseSignalled.store(0, std::memory_order_relaxed);
}

bool CloseSignalPending() { return gCloseSignalled.load() != 0; }

std::uint32_t CloseSignalsSoFar() { return gCloseSignals.load(); }

bool PassCloseSignalTo(HWND frame) {
  if (frame == nullptr || !CloseSignalPending()) return false;
  gCloseSignalled.store(0, std::memory_order_relaxed);
  PostMessageA(frame, WM_CLOSE, 0, 0);
  return true;
}
