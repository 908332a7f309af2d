/*
 * Queues wave callback messages and delivers them, in the order they were posted, on one detached
 * thread that the first post starts. Post, TakeHandle, WaitUntilIdle, Hold and the thread's loop
 * share one mutex and one condition variable. While a callback runs outside the lock, delivering_
 * names its handle. TakeHandle waits for that notice to finish before it takes over the handle's
 * queued notices, which the caller then delivers itself.
 */
#include "winmm/wave_out_notices.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/lock_order.h"
#include "platform/testing/audio.h"

namespace platform::winmm {
namespace {

void Deliver(const WaveNotice& notice) {
  notice.callback(notice.handle, notice.message, notice.instance, notice.param1, 0);
}

class NoticeThread {
 public:
  void Post(const WaveNotice& notice) {
    std::lock_guard lock(mutex_);
    if (!started_) {
      // The thread starts under the lock, so only one is ever created. It captures this, which
      // stays valid because TheThread never deletes the object.
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    queue_.push_back(notice);
    changed_.notify_all();
  }

  std::vector<WaveNotice> TakeHandle(HWAVEOUT handle) {
    std::unique_lock lock(mutex_);
    // The callback thread finishes the notice it holds first, so that the
    // handle's messages keep their order; it is never waited on from itself.
    if (std::this_thread::get_id() != threadId_) {
      changed_.wait(lock, [&] { return delivering_ != handle; });
    }
    std::vector<WaveNotice> taken;
    for (auto it = queue_.begin(); it != queue_.end();) {
      if (it->handle == handle) {
        taken.push_back(*it);
        it = queue_.erase(it);
      } else {
        ++it;
      }
    }
    return taken;
  }

  void WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.empty() && delivering_ == nullptr; });
  }

  void Hold(bool hold) {
    std::lock_guard lock(mutex_);
    held_ = hold;
    changed_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    threadId_ = std::this_thread::get_id();
    for (;;) {
      // While held_ is set, queued notices stay in place, though Post keeps adding to them and
      // wakes waiters.
      changed_.wait(lock, [&] { return !queue_.empty() && !held_; });
      const WaveNotice notice = queue_.front();
      queue_.pop_front();
      delivering_ = notice.handle;
      // The lock is dropped around the callback so that the callback may call back into this
      // layer, which takes this lock again. Meanwhile delivering_ marks whose notice is in flight.
      lock.unlock();
      Deliver(notice);
      lock.lock();
      delivering_ = nullptr;
      changed_.notify_all();
    }
  }

  RankedMutex mutex_{LockRank::kWaveOutNotices};
  ConditionVariable changed_;
  std::deque<WaveNotice> queue_;
  HWAVEOUT delivering_ = nullptr;
  std::thread::id threadId_;
  bool started_ = false;
  bool held_ = false;  // tests: nothing is delivered from the queue meanwhile
};

NoticeThread& TheThread() {
  // Never destroyed: its thread runs until the process ends.
  static NoticeThread* thread = new NoticeThread;
  return *thread;
}

}  // namespace

void PostWaveNotice(const WaveNotice& notice) {
  if (notice.callback != nullptr) TheThread().Post(notice);
}

void DeliverWaveNoticesNow(HWAVEOUT handle, std::vector<WaveNotice> notices) {
  std::vector<WaveNotice> all = TheThread().TakeHandle(handle);
  // The queued notices go first because they were posted earlier, which keeps the handle's
  // messages in order.
  all.insert(all.end(), notices.begin(), notices.end());
  for (const WaveNotice& notice : all) {
    if (notice.callback != nullptr) Deliver(notice);
  }
}

}  // namespace platform::winmm

namespace platform::test_hooks {

void WaitForWaveCallbacks() { winmm::TheThread().WaitUntilIdle(); }

void HoldWaveCallbacks(bool hold) { winmm::TheThread().Hold(hold); }

}  // namespace platform::test_hooks
