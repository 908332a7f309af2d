// An X server of the test's own (Xvfb) for tests that must run the SDL
// desktop on a real X display: a lost display, an 8-bit screen, the pointer
// at the screen's edge. The server lives as long as the object; a test that
// finds no Xvfb fails (ASSERT_TRUE(server.Running()) << server.Error()) rather
// than skipping, so a machine without it cannot pass these tests unseen.
//
// Its display's number is the object's as long as the object lives, the
// server killed or not, so that tests run side by side never meet on one
// display. An X server that picks its own number (-displayfd) takes the
// lowest one whose sockets are free and reads no lock file, so a killed
// server's number would go at once to the next such server; the tests'
// servers therefore take numbers far above those (and above xvfb-run's,
// 99 up), each reserved by a name of this process's own in the abstract
// socket namespace, which no other test's server can take meanwhile and
// which the kernel lets go when the process ends, however it ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "platform/unique_fd.h"

namespace platform::test_hooks {

// The server's one screen: its size and bits per pixel.
struct XvfbScreen {
  int width = 1024;
  int height = 768;
  int depth = 24;
};

class XvfbServer {
 public:
  using Screen = XvfbScreen;

  explicit XvfbServer(Screen screen = {}) : screen_(screen) { Start(); }
  ~XvfbServer() {
    Stop(SIGTERM);
    RemoveTheNumbersFiles();
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // Why the server is not running (empty while it runs).
  const std::string& Error() const { return error_; }
  // The DISPLAY value that reaches it, ":N".
  const std::string& Display() const { return display_; }
  int Number() const { return number_; }
  const Screen& Size() const { return screen_; }

  // The server vanishes at once, as when the display crashes or a remote
  // display drops: every client's connection breaks. The name of its
  // socket, which a killed server leaves in /tmp, goes too; the number
  // stays reserved for this object among the tests' servers.
  void Kill() {
    KillKeepingTheNumber();
    RemoveTheNumbersFiles();
  }

  // As Kill, but the display stays named in /tmp until the object goes: its
  // lock names this process, so no X server that reads locks (one started
  // on that number, as a player's or xvfb-run's is) starts on it either,
  // and a program that looks for the display later finds none, as a stale
  // setting names none.
  void KillKeepingTheNumber() {
    // Written while the server still runs, and put in place whole: an X
    // server that read it half written would take it for a stale lock, and
    // the number with it.
    if (pid_ > 0 && number_ >= 0) holdsNumber_ = WriteLockNamingThisProcess() || holdsNumber_;
    Stop(SIGKILL);
  }

  // Whether a client could connect to it now (its local socket accepts).
  bool Accepting() const {
    if (number_ < 0) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = SocketPath();
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
  }

 private:
  static bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos) end = folders.size();
      const std::string candidate = folders.substr(start, end - start) + "/" + program;
      if (access(candidate.c_str(), X_OK) == 0) return true;
      start = end + 1;
    }
    return false;
  }

  // The lowest number above those other X servers take that no other
  // test's server holds; a server that will not start there (another X
  // server has it) moves on to the next, a few times at most.
  void Start() {
    if (!OnPath("Xvfb")) {
      error_ = "Xvfb is not installed (the package xvfb; scripts/setup.sh installs it)";
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int launches = 0;
    for (int number = kFirstNumber; number < kFirstNumber + kNumbers && launches < kLaunches; ++number) {
      if (!Reserve(number)) continue;
      ++launches;
      if (Launch(number, deadline)) return;
      reservation_.Reset();
      if (!error_.empty()) return;
    }
    error_ = "Xvfb did not start on any display number it was given (" + std::to_string(launches) + " tried)";
  }

  // Reserves the number among the tests' servers; false when another holds
  // it.
  bool Reserve(int number) {
    platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = "velmor-test-display-" + std::to_string(number);
    std::memcpy(address.sun_path + 1, name.data(), name.size());  // the first byte 0: abstract
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (!fd || bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) return false;
    reservation_ = std::move(fd);
    return true;
  }

  // Starts the server on the number; false, with no error, when it ended
  // at once because the number is another X server's.
  bool Launch(int number, std::chrono::steady_clock::time_point deadline) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      error_ = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    const std::string display = ":" + std::to_string(number);
    const std::string geometry =
        std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x" + std::to_string(screen_.depth);
    const pid_t pid = fork();
    if (pid < 0) {
      error_ = std::string("fork: ") + std::strerror(errno);
      close(ready[0]);
      close(ready[1]);
      return false;
    }
    if (pid == 0) {
      // A test that crashes must not leave its server behind.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      const int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
      }
      const int fd = dup(ready[1]);  // without close-on-exec: the server writes its number there once ready
      const std::string fdText = std::to_string(fd);
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fdText.c_str(), "-screen", "0", geometry.c_str(),
             "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    pid_ = pid;
    std::string written;
    bool ended = false;
    while (written.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd wait{ready[0], POLLIN, 0};
      if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
      char bytes[16];
      const ssize_t got = read(ready[0], bytes, sizeof(bytes));
      if (got <= 0) {
        ended = got == 0;
        break;
      }
      written.append(bytes, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (written.find('\n') != std::string::npos && std::atoi(written.c_str()) == number) {
      number_ = number;
      display_ = display;
      return true;
    }
    Stop(SIGKILL);
    if (!ended || WasExecFailure()) error_ = "Xvfb did not start a " + geometry + " screen on " + display;
    else error_.clear();
    return false;
  }

  // Whether the last server stopped could not be run at all.
  bool WasExecFailure() const { return lastStatus_ >= 0 && WIFEXITED(lastStatus_) && WEXITSTATUS(lastStatus_) == 127; }

  void Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    lastStatus_ = status;
    if (error_.empty()) error_ = "the server was stopped";
  }

  // A lock naming this process, as X servers write theirs (the process id
  // in ten places and a line end), put in place of the server's whole.
  bool WriteLockNamingThisProcess() const {
    std::string written = "/tmp/.velmor-Xlock-XXXXXX";
    const int fd = mkstemp(written.data());
    if (fd < 0) return false;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(getpid()));
    const bool whole = write(fd, text, static_cast<std::size_t>(length)) == length && fchmod(fd, 0444) == 0;
    close(fd);
    if (whole && rename(written.c_str(), LockPath().c_str()) == 0) return true;
    unlink(written.c_str());
    return false;
  }

  // Its socket's name and the lock this process wrote for it go.
  void RemoveTheNumbersFiles() {
    if (!holdsNumber_) return;
    unlink(SocketPath().c_str());
    unlink(LockPath().c_str());
    holdsNumber_ = false;
  }

  std::string LockPath() const { return "/tmp/.X" + std::to_string(number_) + "-lock"; }
  std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }

  // Above the numbers X servers that pick their own take (from 0 up, one
  // each) and xvfb-run's (99 up).
  static constexpr int kFirstNumber = 400;
  static constexpr int kNumbers = 600;
  // Servers that end at once on a number another X server has.
  static constexpr int kLaunches = 10;

  Screen screen_;
  bool holdsNumber_ = false;
  platform::UniqueFd reservation_;  // the number's name in the abstract namespace
  int lastStatus_ = -1;
  pid_t pid_ = -1;
  int number_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace platform::test_hooks
