// An X server of the test's own (Xvfb) for tests that must run the SDL
// desktop on a real X display: a lost display, an 8-bit screen, the pointer
// at the screen's edge. The server lives as long as the object; a test that
// finds no Xvfb fails (ASSERT_TRUE(server.Running()) << server.Error()) rather
// than skipping, so a machine without it cannot pass these tests unseen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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
    LetGoOfTheNumber();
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
  // socket, which a killed server leaves in /tmp, goes too, while a lock of
  // this process's own keeps any other server off the number.
  void Kill() {
    KillKeepingTheNumber();
    LetGoOfTheNumber();
  }

  // As Kill, but the display's number stays taken until the object goes:
  // its lock names this process, so no other server (another test's, run
  // beside this one) starts on it, and a program that looks for the
  // display later finds none, as a stale setting names none.
  void KillKeepingTheNumber() {
    // A server already gone may have left the number to another.
    if (pid_ > 0 && number_ >= 0) {
      // Written while the server still runs: no other server can take the
      // number in between. X servers write their lock so.
      if (FILE* lock = std::fopen(LockPath().c_str(), "w")) {
        std::fprintf(lock, "%10d\n", static_cast<int>(getpid()));
        std::fclose(lock);
        holdsNumber_ = true;
      }
    }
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

  void Start() {
    if (!OnPath("Xvfb")) {
      error_ = "Xvfb is not installed (the package xvfb; scripts/setup.sh installs it)";
      return;
    }
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
      error_ = std::string("pipe: ") + std::strerror(errno);
      return;
    }
    const std::string geometry =
        std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "x" + std::to_string(screen_.depth);
    const pid_t pid = fork();
    if (pid < 0) {
      error_ = std::string("fork: ") + std::strerror(errno);
      close(ready[0]);
      close(ready[1]);
      return;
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
      const int fd = dup(ready[1]);  // without close-on-exec: the server writes its number there
      const std::string fdText = std::to_string(fd);
      execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", geometry.c_str(), "-nolisten", "tcp",
             "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ready[1]);
    pid_ = pid;
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (number.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd wait{ready[0], POLLIN, 0};
      if (left <= 0 || poll(&wait, 1, static_cast<int>(left)) <= 0) break;
      char bytes[16];
      const ssize_t got = read(ready[0], bytes, sizeof(bytes));
      if (got <= 0) break;
      number.append(bytes, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos) {
      error_ = "Xvfb did not start a " + geometry + " screen";
      Stop(SIGKILL);
      return;
    }
    number_ = std::atoi(number.c_str());
    display_ = ":" + std::to_string(number_);
  }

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
    if (error_.empty()) error_ = "the server was stopped";
  }

  // Its socket's name and the lock this process wrote for it go; the lock
  // last, so that no other server takes the number before.
  void LetGoOfTheNumber() {
    if (!holdsNumber_) return;
    unlink(SocketPath().c_str());
    unlink(LockPath().c_str());
    holdsNumber_ = false;
  }

  std::string LockPath() const { return "/tmp/.X" + std::to_string(number_) + "-lock"; }
  std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }

  Screen screen_;
  bool holdsNumber_ = false;
  pid_t pid_ = -1;
  int number_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace platform::test_hooks
