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

// How the program is run: the headless defaults below, with these settings
// ("NAME=value") in place of any of the same name, the test's own among
// them; and, when the text is given, asked to close (TERM, as the desktop
// asks at the end of a session) once its standard error shows it.
struct RunOptions {
  std::vector<std::string> environment;
  std::string closeOnceTraced;
};

inline std::string NameOfSetting(const std::string& setting) { return setting.substr(0, setting.find('=') + 1); }

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

inline RunResult RunProgram(const fs::path& folder, const fs::path& home, const RunOptions& options = {}) {
  const std::string errorsPath = (home / "stderr.txt").string();
  std::vector<std::string> settings = {"VELMOR_HEADLESS=1", "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                       "VELMOR_TRACE=desktop"};
  for (const std::string& setting : options.environment) {
    std::erase_if(settings, [&](const std::string& s) { return NameOfSetting(s) == NameOfSetting(setting); });
    settings.push_back(setting);
  }
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.rfind("XDG_", 0) == 0 || text.rfind("DISPLAY=", 0) == 0) continue;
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
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  RunResult result;
  if (spawned != 0) return result;
  int status = 0;
  bool askedToClose = options.closeOnceTraced.empty();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      status = -1;
      break;
    }
    if (!askedToClose && ReadWholeFile(errorsPath).find(options.closeOnceTraced) != std::string::npos) {
      kill(child, SIGTERM);
      askedToClose = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.errors = ReadWholeFile(errorsPath);
  return result;
}

inline int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace game::test_support
