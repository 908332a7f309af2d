// The program run as its own process from a copy of its folder, with some
// files left out or replaced: its exit code and what the layer traced of
// its desktop (the message boxes it showed) on standard error.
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

inline RunResult RunProgram(const fs::path& folder, const fs::path& home) {
  const std::string errorsPath = (home / "stderr.txt").string();
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.rfind("XDG_", 0) == 0 || text.rfind("VELMOR_TRACE=", 0) == 0 || text.rfind("DISPLAY=", 0) == 0) continue;
    environment.push_back(text);
  }
  for (const char* place : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    fs::create_directories(home / place);
    environment.push_back(std::string(place) + "=" + (home / place).string());
  }
  environment.insert(environment.end(),
                     {"VELMOR_HEADLESS=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "VELMOR_TRACE=desktop"});
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string program = (folder / "velmor").string();
  char* argv[] = {program.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  RunResult result;
  if (spawned != 0) return result;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  std::ifstream errors(errorsPath);
  std::stringstream text;
  text << errors.rdbuf();
  result.errors = text.str();
  return result;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace game::test_support
