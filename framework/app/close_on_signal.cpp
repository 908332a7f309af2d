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

struct SavedHandlers {
  bool installed = false;
  struct sigaction interrupt {};
};
SavedHandlers gSaved;

void OnCloseSignal(int) {
  gCloseSignalled.store(1, std::memory_order_relaxed);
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

bool CloseSignalPending() { return gCloseSignalled.load(std::memory_order_relaxed) != 0; }

bool PassCloseSignalTo(HWND frame) {
  if (frame == nullptr || !CloseSignalPending()) return false;
  gCloseSignalled.store(0, std::memory_order_relaxed);
  PostMessageA(frame, WM_CLOSE, 0, 0);
  return true;
}
