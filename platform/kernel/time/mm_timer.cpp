// Multimedia timers: one thread runs every timer's callback once the layer's
// clock reaches the timer's due time. It sleeps until the earliest due time
// on the monotonic clock (an absolute deadline, so wake-ups do not drift),
// or, under the manual test clock, until the clock is moved.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/lock_order.h"
#include "kernel/time/clock.h"
#include "platform/testing/clock.h"
#include "win/winmm.h"

namespace platform::mmtimer {
namespace {

constexpr UINT kPeriodMinMs = 1;
constexpr UINT kPeriodMaxMs = 1000000;

struct Timer {
  std::uint32_t dueMs;
  UINT periodMs;  // 0 = one-shot
  LPTIMECALLBACK callback;
  DWORD_PTR user;
};

class TimerThread {
 public:
  TimerThread() {
    // Makes the clock's state before this object, so that it outlives the
    // thread's registration with it at exit.
    clock::NowMs();
  }
  ~TimerThread() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      changed_.notify_all();
    }
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();  // exit from a callback
    else thread_.join();
  }
  TimerThread(const TimerThread&) = delete;
  TimerThread& operator=(const TimerThread&) = delete;

  UINT Add(const Timer& timer) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Run(); });
      } catch (const std::system_error&) {
        return 0;
      }
      threadId_ = thread_.get_id();
    }
    const UINT id = NextFreeId();
    timers_.emplace(id, timer);
    changed_.notify_all();
    return id;
  }

  MMRESULT Kill(UINT id) {
    std::unique_lock lock(mutex_);
    if (timers_.erase(id) == 0) return MMSYSERR_INVALPARAM;
    changed_.notify_all();
    // From inside the callback itself there is nothing to wait for.
    if (std::this_thread::get_id() != threadId_) changed_.wait(lock, [&] { return running_ != id; });
    return TIMERR_NOERROR;
  }

  void WaitUntilSettled() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return running_ == 0 && !HasDue(clock::NowMs()); });
  }

 private:
  using TimerMap = std::map<UINT, Timer>;

  UINT NextFreeId() {
    // Ids are not reused until the counter wraps, so a stale id kills nothing.
    for (;;) {
      const UINT id = nextId_++;
      if (id != 0 && id != running_ && !timers_.contains(id)) return id;
    }
  }

  // The timer due soonest (the lowest id among equals), or end().
  TimerMap::iterator Earliest(std::uint32_t now) {
    auto earliest = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (earliest == timers_.end() ||
          clock::MsUntil(it->second.dueMs, now) < clock::MsUntil(earliest->second.dueMs, now))
        earliest = it;
    }
    return earliest;
  }

  bool HasDue(std::uint32_t now) {
    auto earliest = Earliest(now);
    return earliest != timers_.end() && clock::MsUntil(earliest->second.dueMs, now) <= 0;
  }

  void Run() {
    // Registered before mutex_ is taken: moving the clock takes the clock's
    // lock, then mutex_.
    clock::WakeOnClockChange clockWake(mutex_, changed_);
    std::unique_lock lock(mutex_);
    while (!quit_) {
      const std::uint32_t now = clock::NowMs();
      auto earliest = Earliest(now);
      if (earliest == timers_.end()) {
        changed_.wait(lock);
        continue;
      }
      const std::int32_t remaining = clock::MsUntil(earliest->second.dueMs, now);
      if (remaining > 0) {
        SleepFor(lock, remaining);
        continue;
      }
      Fire(lock, earliest);
    }
  }

  void SleepFor(std::unique_lock<RankedMutex>& lock, std::int32_t remainingMs) {
    if (test_hooks::IsManualClock()) {
      changed_.wait(lock);  // AdvanceClock wakes us
      return;
    }
    // The layer's clock ticks when the monotonic clock crosses a whole
    // millisecond, so the deadline is counted from the last such crossing.
    using namespace std::chrono;
    const auto lastTick = floor<milliseconds>(steady_clock::now());
    changed_.wait_until(lock, lastTick + milliseconds(remainingMs));
  }

  void Fire(std::unique_lock<RankedMutex>& lock, TimerMap::iterator it) {
    const UINT id = it->first;
    Timer& timer = it->second;
    const LPTIMECALLBACK callback = timer.callback;
    const DWORD_PTR user = timer.user;
    const bool periodic = timer.periodMs != 0;
    // A periodic timer keeps its rhythm: an overdue one fires again at once
    // until it has caught up.
    if (periodic) timer.dueMs += timer.periodMs;
    running_ = id;
    lock.unlock();
    callback(id, 0, user, 0, 0);
    lock.lock();
    running_ = 0;
    if (!periodic) timers_.erase(id);
    changed_.notify_all();
  }

  RankedMutex mutex_{LockRank::kMmTimers};
  ConditionVariable changed_;
  TimerMap timers_;
  UINT nextId_ = 1;
  UINT running_ = 0;  // the timer whose callback runs now
  bool quit_ = false;
  std::thread thread_;
  std::thread::id threadId_;
};

TimerThread& Timers() {
  static TimerThread timers;
  return timers;
}

}  // namespace
}  // namespace platform::mmtimer

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT capsSize) {
  if (caps == nullptr || capsSize < sizeof(TIMECAPS)) return TIMERR_NOCANDO;
  caps->wPeriodMin = platform::mmtimer::kPeriodMinMs;
  caps->wPeriodMax = platform::mmtimer::kPeriodMaxMs;
  return TIMERR_NOERROR;
}

UINT timeSetEvent(UINT delayMs, UINT /*resolutionMs*/, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  using namespace platform::mmtimer;
  if (callback == nullptr || (flags & ~TIME_PERIODIC) != 0) return 0;
  if (delayMs < kPeriodMinMs || delayMs > kPeriodMaxMs) return 0;
  const UINT period = (flags & TIME_PERIODIC) != 0 ? delayMs : 0;
  return Timers().Add(Timer{platform::clock::NowMs() + delayMs, period, callback, user});
}

MMRESULT timeKillEvent(UINT timerId) {
  if (timerId == 0) return MMSYSERR_INVALPARAM;
  return platform::mmtimer::Timers().Kill(timerId);
}

void platform::test_hooks::WaitForDueTimers() { platform::mmtimer::Timers().WaitUntilSettled(); }
