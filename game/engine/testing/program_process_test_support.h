// The program run as its own process from a copy of its folder, with some
// files left out or replaced: its exit code and what the layer traced of
// its desktop (the windows and message boxes it showed) on standard error;
// headless, or on an X display the test gives.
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

// The program started from its folder as a process of its own group, with
// per-user folders under home, headless unless a display is given, its
// standard error kept in home (the layer traces its desktop there).
class ProgramProcess {
 public:
  // display: the X display to run on (":N"); empty runs it headless.
  ProgramProcess(const fs::path& folder, const fs::path& home, const std::string& display = {})
      : errorsPath_((home / "stderr.txt").string()) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      if (text.rfind("XDG_", 0) == 0 || text.rfind("VELMOR_TRACE=", 0) == 0 || text.rfind("DISPLAY=", 0) == 0 ||
          text.rfind("VELMOR_HEADLESS=", 0) == 0 || text.rfind("SDL_VIDEODRIVER=", 0) == 0)
        continue;
      environment.push_back(text);
    }
    for (const char* place : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      fs::create_directories(home / place);
      environment.push_back(std::string(place) + "=" + (home / place).string());
    }
    if (display.empty()) {
      environment.insert(environment.end(), {"VELMOR_HEADLESS=1", "SDL_VIDEODRIVER=dummy"});
    } else {
      environment.insert(environment.end(), {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
    }
    environment.insert(environment.end(), {"SDL_AUDIODRIVER=dummy", "VELMOR_TRACE=desktop"});
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = (folder / "velmor").string();
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // A group of its own: whatever it forks stays in it, for the test to find.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, envp.data()) != 0) pid_ = -1;
    groupId_ = pid_;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  // A program still running is killed, and whatever is left of its group.
  ~ProgramProcess() {
    Kill();
    if (groupId_ > 0) killpg(groupId_, SIGKILL);
  }
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool Started() const { return pid_ > 0 || ended_; }
  pid_t Id() const { return pid_; }

  // Waits for the program to end by itself; its exit code, or -1 when it
  // did not end within the time (it is then killed) or ended by a signal.
  int Wait(std::chrono::milliseconds within) {
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + within;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        Kill();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Ended(status);
    return status_;
  }
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }
  // Kills the program alone, not its group, and waits for it.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    Ended(status);
    status_ = -1;
  }
  // Whether any process of the program's group is still there.
  bool GroupRemains() const { return groupId_ > 0 && killpg(groupId_, 0) == 0; }

  // What the program wrote to its standard error so far.
  std::string Errors() const {
    std::ifstream errors(errorsPath_);
    std::stringstream text;
    text << errors.rdbuf();
    return text.str();
  }
  // Waits until the standard error holds the text; false past the time.
  bool WaitForError(const std::string& part, std::chrono::milliseconds within) const {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (Errors().find(part) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  void Ended(int status) {
    pid_ = -1;
    ended_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string errorsPath_;
  pid_t pid_ = -1;
  pid_t groupId_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

inline RunResult RunProgram(const fs::path& folder, const fs::path& home) {
  ProgramProcess program(folder, home);
  RunResult result;
  if (!program.Started()) return result;
  result.status = program.Wait(std::chrono::seconds(60));
  result.errors = program.Errors();
  return result;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace game::test_support
