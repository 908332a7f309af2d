/*
 * Gives each core test a host folder that stands in for drive C, with an app folder as the current
 * directory and a Windows folder. Teardown then ends every library use and client registration
 * that the test thread still holds. `ClientThread` runs posted jobs one at a time, in order, on a
 * thread of its own.
 */
#include "core_test_support.h"

#include <filesystem>

#include "api_entry.h"
#include "api_lock.h"
#include "client_records.h"
#include "library_life.h"
#include "library_state.h"
#include "platform/testing/files.h"
#include "win/kernel.h"

namespace cincore::test_support {

void CoreWorld::SetUp() {
  std::filesystem::create_directories(Host("c/app"));
  std::filesystem::create_directories(Host("c/WINDOWS"));
  WriteHost("volumes.ini", "[C]\nFolder=c\nLabel=SYSTEM\nKind=fixed\n");
  platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
  platform::test_hooks::UseWindowsFolder(Host("c/WINDOWS"));
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\app"));
}

void CoreWorld::TearDown() {
  {
    // The calls are made under the API lock, as `RegisterClient` and `UnregisterClient` expect.
    // `IsClient` sees only this thread's record.
    HeldApiLock held;
    while (Library().useCount > 0) ExitMovieLibrary();
    while (IsClient()) UnregisterClient();
  }
  platform::test_hooks::UseWindowsFolder("");
  platform::test_hooks::UseVolumeTable("");
}

std::int32_t CoreWorld::Call(std::int16_t selector, void* args) { return CoreEntry(selector, args); }

ClientThread::ClientThread() {
  std::promise<std::uint32_t> started;
  // `started` is captured by reference. This is safe only because the constructor blocks on its
  // future before returning.
  thread_ = std::thread([this, &started] {
    started.set_value(GetCurrentThreadId());
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Shutdown waits until the queue is empty, so every job posted before destruction still
        // runs.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop();
      }
      job();
    }
  });
  id_ = started.get_future().get();
}

ClientThread::~ClientThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void ClientThread::Post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push(std::move(job));
  }
  wake_.notify_all();
}

}  // namespace cincore::test_support
