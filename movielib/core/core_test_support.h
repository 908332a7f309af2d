// A world for the core's tests: drive C: on a temporary folder with the
// Windows directory in it, calls through the entry as clients make them,
// and threads that run what a test hands them, one call at a time.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <queue>
#include <thread>

#include "cincore/core_calls.h"
#include "platform/testing/temp_folder.h"
#include "platform/lock_order.h"

namespace cincore::test_support {

class CoreWorld : public ::testing::Test, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override;
  // Leaves the library as the test found it: no client, no use.
  void TearDown() override;

 public:
  static std::int32_t Call(std::int16_t selector, void* args = nullptr);
};

// A real thread of its own, running each task it is given to the end
// before the next.
class ClientThread {
 public:
  ClientThread();
  ~ClientThread();
  ClientThread(const ClientThread&) = delete;
  ClientThread& operator=(const ClientThread&) = delete;

  template <typename Task>
  auto Run(Task task) -> decltype(task()) {
    using Result = decltype(task());
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> answer = job->get_future();
    Post([job] { (*job)(); });
    return answer.get();
  }
  // Starts the task and returns at once.
  template <typename Task>
  std::future<decltype(std::declval<Task>()())> Start(Task task) {
    using Result = decltype(task());
    auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
    std::future<Result> answer = job->get_future();
    Post([job] { (*job)(); });
    return answer;
  }

  std::uint32_t id() const { return id_; }

 private:
  void Post(std::function<void()> job);

  platform::RankedMutex mutex_{platform::LockRank::kTestRecords};
  platform::ConditionVariable wake_;
  std::queue<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::uint32_t id_ = 0;
  std::thread thread_;
};

}  // namespace cincore::test_support
