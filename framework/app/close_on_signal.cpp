#include "app/close_on_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "app/application.h"
#include "win/user.h"

namespace {

// The handler may run on any thread, the layer's own included, so it only
// writes a byte; the waiting thread does the rest.
int gSignalPipe[2] = {-1, -1};

void OnCloseSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(gSignalPipe[1], &byte, 1);
}

[[noreturn]] void WaitForCloseSignals() {
  for (;;) {
    char byte = 0;
    if (read(gSignalPipe[0], &byte, 1) != 1) continue;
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
  if (pipe2(gSignalPipe, O_CLOEXEC) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnCloseSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::thread(WaitForCloseSignals).detach();
}
