#include "desktop/session_end.h"

#include <signal.h>

#include <atomic>
#include <csignal>

#include "platform/signal_wake.h"

namespace platform::desktop {
namespace {

// Which signals asked since the desktop thread last took a request: written
// by the handler on whichever thread the signal lands, read by the desktop
// thread.
constexpr std::sig_atomic_t kTerminated = 1;
constexpr std::sig_atomic_t kHungUp = 2;
std::atomic<std::sig_atomic_t> gAsked{0};
static_assert(std::atomic<std::sig_atomic_t>::is_always_lock_free);
std::atomic<bool> gListening{false};
// The signals of the request the desktop thread took last; its own.
std::sig_atomic_t gTaken = 0;

constexpr int kSessionEndSignals[] = {SIGTERM, SIGHUP};

void OnSessionEnd(int signal) {
  const std::sig_atomic_t came = signal == SIGTERM ? kTerminated : kHungUp;
  const std::sig_atomic_t before = gAsked.fetch_or(came);
  if (before == 0) {
    platformWakeForSignal();
    return;
  }
  // Only a termination asked again ends the program; a hangup told twice is
  // one request.
  if (signal != SIGTERM || (before & kTerminated) == 0) return;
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
  struct sigaction action {};
  action.sa_handler = OnSessionEnd;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSessionEndSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kSessionEndSignals) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) continue;
    // A program that took the signal for itself, or ignores it, keeps it.
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) continue;
    sigaction(signal, &action, nullptr);
  }
}

bool TakeSessionEndRequest() {
  if (gAsked.load(std::memory_order_relaxed) == 0) return false;
  gTaken = gAsked.exchange(0);
  return gTaken != 0;
}

void SessionEndAnswered() {
  if ((gTaken & kHungUp) == 0) return;
  gTaken = 0;
  // The hangup told again while it was asked: the same terminal went, once.
  std::sig_atomic_t meanwhile = kHungUp;
  gAsked.compare_exchange_strong(meanwhile, 0);
}

}  // namespace platform::desktop
