#include "desktop/wake_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>

#include "desktop/desktop.h"
#include "platform/signal_wake.h"

namespace platform::desktop {
namespace {

// What a byte in the pipe says.
constexpr char kSignalled = 1;
constexpr char kWatchAgain = 2;

// The pipe's end the handlers write to; -1 until it is made. Read by
// handlers on any thread.
std::atomic<int> gWriteEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> gListener{-1};
// Counted by the handlers from the start, relay or none.
std::atomic<std::uint64_t> gSignals{0};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
// Whether the relay has seen a connection that the desktop thread has not
// taken yet; set until the relay is started, so that the thread looks.
std::atomic<bool> gConnectionSeen{true};

void Write(char byte) {
  const int writeEnd = gWriteEnd.load(std::memory_order_relaxed);
  if (writeEnd < 0) return;
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
}

void Relay(int readEnd) {
  bool watching = true;
  for (;;) {
    const int listener = gListener.load();
    pollfd fds[2] = {{readEnd, POLLIN, 0}, {watching ? listener : -1, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bool wake = false;
    if ((fds[0].revents & POLLIN) != 0) {
      char bytes[64];
      const ssize_t got = read(readEnd, bytes, sizeof bytes);
      if (got <= 0 && errno != EINTR && errno != EAGAIN) return;
      for (ssize_t i = 0; i < got; ++i) {
        if (bytes[i] == kSignalled) wake = true;
        if (bytes[i] == kWatchAgain) watching = true;
      }
    }
    if (fds[1].revents != 0) {
      watching = false;
      gConnectionSeen.store(true);
      wake = true;
    }
    if (wake) WakeDesktopThread();
  }
}

}  // namespace

void StartWakeRelay() {
  static const bool started = [] {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    // A handler never blocks on a full pipe: a wake already waiting does.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    gWriteEnd.store(ends[1]);
    // Cleared before the relay runs: a connection already waiting is then
    // seen by its first look and stays seen. Cleared after, it could wipe
    // out what the relay just saw, and the relay, which then watches no
    // more until the connections are taken, would leave the question
    // unanswered for good.
    gConnectionSeen.store(false);
    std::thread(Relay, ends[0]).detach();
    return true;
  }();
  (void)started;
}

void WakeOnConnection(int listener) {
  gListener.store(listener);
  Write(kWatchAgain);
}

void WatchConnectionsAgain() {
  if (gWriteEnd.load() >= 0) gConnectionSeen.store(false);
  Write(kWatchAgain);
}

bool ConnectionSeen() { return gConnectionSeen.load(std::memory_order_relaxed); }

std::uint64_t SignalsSoFar() { return gSignals.load(); }

}  // namespace platform::desktop

void platformWakeForSignal() {
  const int saved = errno;
  platform::desktop::gSignals.fetch_add(1);
  platform::desktop::Write(platform::desktop::kSignalled);
  errno = saved;
}
