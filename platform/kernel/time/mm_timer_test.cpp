// Multimedia timers on the manual clock: when they fire, in which order, and
// how killing one meets its running callback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/clock.h"
#include "win/winmm.h"
#include "platform/lock_order.h"

namespace {

constexpr std::uint32_t kStartMs = 0xFFFFFF00u;  // timers cross the wrap

struct Firing {
  UINT id;
  DWORD atMs;
  bool operator==(const Firing&) const = default;
};

// What the callbacks saw, read by the test after WaitForDueTimers.
struct Log {
  platform::RankedMutex mutex{platform::LockRank::kTestRecords};
  std::vector<Firing> firings;

  std::vector<Firing> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(firings, {});
  }
};

void Record(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* log = reinterpret_cast<Log*>(user);
  std::lock_guard lock(log->mutex);
  log->firings.push_back({id, timeGetTime()});
}

class MmTimerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::test_hooks::UseManualClock(kStartMs); }
  void TearDown() override {
    for (UINT id : started_) timeKillEvent(id);
    platform::test_hooks::UseRealClock();
  }

  UINT Start(UINT delay, UINT flags, LPTIMECALLBACK callback, void* user) {
    const UINT id = timeSetEvent(delay, 1, callback, reinterpret_cast<DWORD_PTR>(user), flags);
    if (id != 0) started_.push_back(id);
    return id;
  }
  UINT Start(UINT delay, UINT flags) { return Start(delay, flags, Record, &log_); }

  static void Advance(std::uint32_t ms) {
    platform::test_hooks::AdvanceClock(ms);
    platform::test_hooks::WaitForDueTimers();
  }

  Log log_;
  std::vector<UINT> started_;
};

TEST_F(MmTimerTest, OneShotFiresOnceWhenTheClockReachesItsDueTime) {
  const UINT id = Start(300, TIME_ONESHOT | TIME_CALLBACK_FUNCTION);
  ASSERT_NE(id, 0u);
  Advance(299);
  EXPECT_TRUE(log_.Take().empty());
  Advance(1);
  EXPECT_EQ(log_.Take(), (std::vector<Firing>{{id, kStartMs + 300}}));
  Advance(1000);
  EXPECT_TRUE(log_.Take().empty());
  // Its id ended with its callback.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(MmTimerTest, PeriodicKeepsItsRhythmAndCatchesUpWhenOverdue) {
  const UINT id = Start(10, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  Advance(10);
  Advance(4);
  EXPECT_EQ(log_.Take(), (std::vector<Firing>{{id, kStartMs + 10}}));
  // 14 -> 45: the firings due at 20, 30 and 40 all run, back to back.
  Advance(31);
  EXPECT_EQ(log_.Take().size(), 3u);
  Advance(5);
  EXPECT_EQ(log_.Take(), (std::vector<Firing>{{id, kStartMs + 50}}));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  Advance(100);
  EXPECT_TRUE(log_.Take().empty());
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(MmTimerTest, TimersDueTogetherFireInDueOrder) {
  const UINT later = Start(30, TIME_ONESHOT);
  const UINT sooner = Start(20, TIME_ONESHOT);
  Advance(50);
  const std::vector<Firing> firings = log_.Take();
  ASSERT_EQ(firings.size(), 2u);
  EXPECT_EQ(firings[0].id, sooner);
  EXPECT_EQ(firings[1].id, later);
}

TEST_F(MmTimerTest, RefusesWhatItCannotDo) {
  TIMECAPS caps{};
  ASSERT_EQ(timeGetDevCaps(&caps, sizeof caps), TIMERR_NOERROR);
  EXPECT_EQ(caps.wPeriodMin, 1u);
  EXPECT_EQ(caps.wPeriodMax, 1000000u);
  EXPECT_EQ(timeGetDevCaps(nullptr, sizeof caps), TIMERR_NOCANDO);
  EXPECT_EQ(timeGetDevCaps(&caps, sizeof caps - 1), TIMERR_NOCANDO);

  struct Case {
    UINT delay;
    LPTIMECALLBACK callback;
    UINT flags;
  };
  const Case refused[] = {
      {0, Record, TIME_ONESHOT},          // below the minimum period
      {1000001, Record, TIME_ONESHOT},    // above the maximum period
      {10, nullptr, TIME_ONESHOT},        // no callback
      {10, Record, 0x10},                 // an event callback: not supported
  };
  for (const Case& c : refused) {
    EXPECT_EQ(timeSetEvent(c.delay, 1, c.callback, 0, c.flags), 0u) << c.delay << " " << c.flags;
  }
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
}

// A one-shot chain that re-arms itself from its callback, as a device that
// splits a long delay into steps does.
struct Chain {
  Log* log;
  int remaining;
};

void ArmNextStep(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* chain = reinterpret_cast<Chain*>(user);
  Record(id, message, reinterpret_cast<DWORD_PTR>(chain->log), 0, 0);
  if (--chain->remaining > 0) timeSetEvent(5, 1, ArmNextStep, user, TIME_ONESHOT);
}

TEST_F(MmTimerTest, CallbackMayArmTheNextTimer) {
  Chain chain{&log_, 3};
  Start(5, TIME_ONESHOT, ArmNextStep, &chain);
  for (int step = 0; step < 4; ++step) Advance(5);
  const std::vector<Firing> firings = log_.Take();
  ASSERT_EQ(firings.size(), 3u);
  EXPECT_EQ(firings[2].atMs, kStartMs + 15);
}

struct SelfKill {
  std::atomic<UINT> id{0};
  std::atomic<int> calls{0};
  std::atomic<MMRESULT> result{0xFFFF};
};

void KillSelf(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* state = reinterpret_cast<SelfKill*>(user);
  ++state->calls;
  state->result = timeKillEvent(id);
}

TEST_F(MmTimerTest, KillFromInsideItsOwnCallbackDoesNotWaitForItself) {
  SelfKill state;
  state.id = Start(10, TIME_PERIODIC, KillSelf, &state);
  Advance(10);  // would never settle if the kill waited for its own callback
  EXPECT_EQ(state.result.load(), TIMERR_NOERROR);
  Advance(100);
  EXPECT_EQ(state.calls.load(), 1);
}

// The scheduling state of a thread of this process: 'R' running, 'S' asleep,
// 'X' when it has already ended.
char ThreadState(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 'X';
  char text[512];
  const ssize_t length = read(fd, text, sizeof text - 1);
  close(fd);
  if (length <= 0) return 'X';
  const std::string_view stat(text, static_cast<std::size_t>(length));
  const auto paren = stat.rfind(')');
  return paren == std::string_view::npos || paren + 2 >= stat.size() ? 'X' : stat[paren + 2];
}

struct Blocking {
  std::atomic<bool> entered{false};
  std::atomic<pid_t> killerTid{0};
  std::atomic<bool> returned{false};
};

// Holds its timer's callback open until the killer is asleep inside
// timeKillEvent, so the kill certainly meets a running callback.
void BlockUntilKillerWaits(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* state = reinterpret_cast<Blocking*>(user);
  state->entered = true;
  for (;;) {
    const pid_t killer = state->killerTid.load();
    const char killerState = killer == 0 ? 'R' : ThreadState(killer);
    if (killerState == 'S' || killerState == 'X') break;
    std::this_thread::yield();
  }
  state->returned = true;
}

TEST_F(MmTimerTest, KillFromAnotherThreadWaitsForTheRunningCallback) {
  Blocking state;
  const UINT id = Start(10, TIME_PERIODIC, BlockUntilKillerWaits, &state);
  platform::test_hooks::AdvanceClock(10);
  while (!state.entered.load()) std::this_thread::yield();

  MMRESULT result = 0xFFFF;
  bool callbackHadReturned = false;
  std::thread killer([&] {
    state.killerTid = static_cast<pid_t>(syscall(SYS_gettid));
    result = timeKillEvent(id);
    callbackHadReturned = state.returned.load();
  });
  killer.join();
  EXPECT_EQ(result, TIMERR_NOERROR);
  EXPECT_TRUE(callbackHadReturned);
  Advance(100);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

}  // namespace
