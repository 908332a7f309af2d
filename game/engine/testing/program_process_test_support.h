// The program run as its own process from a copy of its folder, with some
// files left out or replaced, headless or on an X display: its exit code and
// what the layer traced of its desktop (the message boxes it showed) on
// standard error.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace game::test_support {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;  // the exit code; -1 when it did not end by itself
  std::string errors;
};

// A folder of its own beside the program's, removed with what it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    fs::create_directories(VELMOR_SCRATCH_DIR);
    std::string pattern = std::string(VELMOR_SCRATCH_DIR) + "/program-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    root_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// The program folder again, each file a link to the program's own except
// the program itself (a hard link: the program finds its folder through
// its own path), without the files named.
inline void CopyProgramFolder(const fs::path& from, const fs::path& to, const std::vector<std::string>& leftOut,
                              const fs::path& relative = {}) {
  fs::create_directories(to / relative);
  for (const fs::directory_entry& entry : fs::directory_iterator(from / relative)) {
    const fs::path name = relative / entry.path().filename();
    bool left = false;
    for (const std::string& out : leftOut) left = left || name.generic_string() == out;
    if (left) continue;
    if (entry.is_directory()) {
      CopyProgramFolder(from, to, leftOut, name);
    } else if (name == "velmor") {
      std::error_code linked;
      fs::create_hard_link(entry.path(), to / name, linked);
      if (linked) fs::copy_file(entry.path(), to / name);
    } else {
      fs::create_symlink(entry.path(), to / name);
    }
  }
}

// How the program is run: headless by default (the defaults below), with
// these settings ("NAME=value") in place of any of the same name, the test's
// own among them (OnXDisplay's to show its windows on an X display, the SDL
// desktop there as on a player's); and, when the text is given, asked to
// close (TERM, as the desktop asks at the end of a session) once its
// standard error shows it.
struct RunOptions {
  std::vector<std::string> environment;
  std::string closeOnceTraced;
};

// The settings that run the program on that X display (":N").
inline std::vector<std::string> OnXDisplay(const std::string& display) {
  return {"DISPLAY=" + display, "VELMOR_HEADLESS=0", "SDL_VIDEODRIVER=x11"};
}

inline std::string NameOfSetting(const std::string& setting) { return setting.substr(0, setting.find('=') + 1); }

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The program started as its own process, with its standard error in a file
// of its home folder. Killed when the object goes, if it is still running.
class RunningProgram {
 public:
  RunningProgram(const fs::path& folder, const fs::path& home, const RunOptions& options = {})
      : errorsPath_((home / ("stderr-" + std::to_string(++Runs()) + ".txt")).string()) {
    std::vector<std::string> settings = {"VELMOR_HEADLESS=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                         "VELMOR_TRACE=desktop"};
    for (const std::string& setting : options.environment) {
      std::erase_if(settings, [&](const std::string& s) { return NameOfSetting(s) == NameOfSetting(setting); });
      settings.push_back(setting);
    }
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      if (text.rfind("XDG_", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0)
        continue;
      bool replaced = false;
      for (const std::string& setting : settings) replaced = replaced || NameOfSetting(text) == NameOfSetting(setting);
      if (!replaced) environment.push_back(text);
    }
    for (const char* place : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      fs::create_directories(home / place);
      environment.push_back(std::string(place) + "=" + (home / place).string());
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = (folder / "velmor").string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A group of its own: whatever it starts stays in it, for the test to
    // find and for the end of the test to take away.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The signals that ask it to end at their defaults, as a terminal
    // starts it, whatever the test's runner ignores.
    sigset_t asking;
    sigemptyset(&asking);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&asking, signal);
    posix_spawnattr_setsigdefault(&attributes, &asking);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, envp.data()) != 0) pid_ = 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    group_ = pid_;
  }
  ~RunningProgram() {
    Kill();
    if (group_ > 0) killpg(group_, SIGKILL);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  // Its process id, as it names itself to other programs.
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !ended_; }
  void Signal(int signal) const {
    if (running()) kill(pid_, signal);
  }

  // Waits up to the bound for the program to end: true when it has. Its
  // exit code then (-1 when a signal ended it) is status().
  bool WaitForEnd(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running()) {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || done < 0) {
        ended_ = true;
        status_ = done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return started();
  }
  int status() const { return status_; }

  // Kills the program alone, not what it started, and waits for its end.
  void Kill() {
    if (!running()) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
    status_ = -1;
  }
  // Waits up to the bound until the program catches the signal (its handler
  // is set, so the signal no longer ends it outright); false when it did not.
  bool WaitUntilItCatches(int signal, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    for (;;) {
      const std::string text = ReadWholeFile(status);
      const std::size_t at = text.find("SigCgt:");
      if (at != std::string::npos && (std::stoull(text.substr(at + 7), nullptr, 16) >> (signal - 1) & 1) != 0)
        return true;
      if (!running() || std::chrono::steady_clock::now() > deadline) return false;
      WaitForEnd(std::chrono::milliseconds(10));
    }
  }
  // Stops the program (SIGSTOP) and waits up to the bound until it is
  // stopped, no longer running on another core: true when it is.
  bool Freeze(std::chrono::milliseconds bound) {
    Signal(SIGSTOP);
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    for (;;) {
      const std::string text = ReadWholeFile(status);
      const std::size_t at = text.find("State:");
      if (at != std::string::npos && text.compare(text.find_first_not_of(" \t", at + 6), 1, "T") == 0) return true;
      if (!running() || std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Whether any process the program started (or the program) is still there.
  bool GroupRemains() const { return group_ > 0 && killpg(group_, 0) == 0; }

  // What the program wrote on standard error so far.
  std::string Errors() const { return ReadWholeFile(errorsPath_); }
  // Waits up to the bound for the text on standard error; false when it did
  // not come (or the program ended without it).
  bool WaitForError(const std::string& part, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
      if (Errors().find(part) != std::string::npos) return true;
      if (!running() || std::chrono::steady_clock::now() > deadline) return false;
      WaitForEnd(std::chrono::milliseconds(20));
    }
  }

 private:
  static int& Runs() {
    static int runs = 0;
    return runs;
  }

  std::string errorsPath_;
  pid_t pid_ = 0;
  pid_t group_ = 0;
  bool ended_ = false;
  int status_ = -1;
};

// Runs the program to its end (at most a minute).
inline RunResult RunProgram(const fs::path& folder, const fs::path& home, const RunOptions& options = {}) {
  RunningProgram program(folder, home, options);
  RunResult result;
  bool askedToClose = options.closeOnceTraced.empty();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (program.started() && std::chrono::steady_clock::now() < deadline) {
    if (program.WaitForEnd(std::chrono::milliseconds(20))) {
      result.status = program.status();
      break;
    }
    if (!askedToClose && program.Errors().find(options.closeOnceTraced) != std::string::npos) {
      program.Signal(SIGTERM);
      askedToClose = true;
    }
  }
  result.errors = program.Errors();
  return result;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace game::test_support
