// A bound in real time on a step of a test that could hang the test
// program: a cooperative thread that spins without giving way stops the
// main thread with it, the test's own clock and checks included. Past the
// bound the program says which step hung and ends at once with a failure,
// so that a hang fails its test instead of holding up the whole run.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace game::test_support {

class HangGuard {
 public:
  HangGuard(std::string step, std::chrono::seconds bound) : step_(std::move(step)) {
    watcher_ = std::thread([this, bound] {
      std::unique_lock lock(mutex_);
      if (released_.wait_for(lock, bound, [this] { return done_; })) return;
      std::fprintf(stderr, "FAILED: hung for %lld s: %s\n", static_cast<long long>(bound.count()), step_.c_str());
      std::fflush(stderr);
      std::_Exit(1);
    });
  }
  ~HangGuard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    released_.notify_one();
    watcher_.join();
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  std::string step_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  std::thread watcher_;
};

}  // namespace game::test_support
