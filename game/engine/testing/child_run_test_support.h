// The test program run again as a child on one disabled test of its own,
// a variable added to its environment so that the test does its part: its
// standard output a pipe read line by line, and the child killed with
// SIGKILL wherever it stands and reaped when done with (at the latest when
// this object goes). Tests of what survives a kill at any point use it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace game::test_support {

class ChildTestRun {
 public:
  // test is the child's gtest name ("Suite.DISABLED_Name"); variable is
  // "NAME=value".
  ChildTestRun(const std::string& test, const std::string& variable) {
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return;
    std::vector<std::string> args = {self, "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::string added = variable;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    envp.push_back(added.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const int spawned = posix_spawn(&child_, self, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
      child_ = 0;
      close(pipeEnds[0]);
      return;
    }
    output_ = fdopen(pipeEnds[0], "r");
    if (output_ == nullptr) {
      close(pipeEnds[0]);
      Kill();
    }
  }
  ~ChildTestRun() { Kill(); }
  ChildTestRun(const ChildTestRun&) = delete;
  ChildTestRun& operator=(const ChildTestRun&) = delete;

  bool started() const { return output_ != nullptr; }

  // The next line the child printed, without its line end; false once its
  // output has ended.
  bool ReadLine(std::string& line) {
    line.clear();
    if (output_ == nullptr) return false;
    char part[4096];
    while (std::fgets(part, sizeof part, output_) != nullptr) {
      line += part;
      if (!line.empty() && line.back() == '\n') {
        line.pop_back();
        return true;
      }
    }
    return !line.empty();
  }

  void Kill() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      int status = 0;
      waitpid(child_, &status, 0);
      child_ = 0;
    }
    if (output_ != nullptr) {
      std::fclose(output_);
      output_ = nullptr;
    }
  }

 private:
  pid_t child_ = 0;
  std::FILE* output_ = nullptr;
};

}  // namespace game::test_support
