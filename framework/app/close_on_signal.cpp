#include "app/close_on_signal.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "win/user.h"

namespace {

sigset_t CloseSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

[[noreturn]] void WaitForCloseSignals(sigset_t signals) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    // A signal during start-up waits for the frame window: ending the
    // program half-started would skip the managers' orderly stop.
    HWND frame = nullptr;
    while ((frame = FindWindowA(kFrameWindowClass, nullptr)) == nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    PostMessageA(frame, WM_CLOSE, 0, 0);
  }
}

}  // namespace

void CloseFrameWindowOnSignals() {
  const sigset_t signals = CloseSignals();
  if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
  std::thread(WaitForCloseSignals, signals).detach();
}
