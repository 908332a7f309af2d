#include "desktop/session_end.h"

#include <signal.h>

#include <atomic>
#include <csignal>

#include "platform/signal_wake.h"

namespace platform::desktop {
namespace {

// Written by the handler on whichever thread the signal lands, read by the
// desktop thread.
std::atomic<std::sig_atomic_t> gAsked{0};
static_assert(std::atomic<std::sig_atomic_t>::is_always_lock_free);
std::atomic<bool> gListening{false};

void OnTerminate(int) {
  if (gAsked.exchange(1) == 0) {
    platformWakeForSignal();
    return;
  }
  // The first request was never taken: nothing is left to ask. SIGTERM is
  // blocked while this handler runs, so the raised one is delivered to the
  // default action as the handler returns.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(SIGTERM, &fallback, nullptr);
  raise(SIGTERM);
}

}  // namespace

void ListenForSessionEnd() {
  if (gListening.exchange(true)) return;
  struct sigaction current {};
  if (sigaction(SIGTERM, nullptr, &current) != 0) return;
  // A program that took SIGTERM for itself keeps it.
  if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction action {};
  action.sa_handler = OnTerminate;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
}

bool TakeSessionEndRequest() {
  if (gAsked.load(std::memory_order_relaxed) == 0) return false;
  return gAsked.exchange(0) != 0;
}

}  // namespace platform::desktop
