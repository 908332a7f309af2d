// A timer that fires late comes back sooner by its lateness, at least 1 ms
// later.
#include "timer/timer_test_support.h"

namespace vorlak::test_support {
namespace {

class TimerLatenessTest : public TimerTest {};

struct LateCase {
  std::uint32_t lateMs;
  std::uint32_t nextDelayMs;
};

TEST_F(TimerLatenessTest, PeriodicTimerIsRearmedShortByItsLateness) {
  // Each timer is due 10 ms after start and fires lateMs late, so the next delay is 10 minus
  // lateMs, floored at 1 once the lateness reaches the period. For example, 3 ms late gives 7, and
  // 10 or 12 ms late gives 1.
  const LateCase cases[] = {{0, 10}, {3, 7}, {9, 1}, {10, 1}, {12, 1}};
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.lateMs);
    TimerRecord* timer = Start(10, 10);
    const std::uint32_t start = timeGetTime();
    Advance(10 + c.lateMs);  // the clock jumps past the due time in one step
    // Stopping one millisecond short and then stepping by one shows the second call comes exactly
    // nextDelayMs later, not sooner.
    Advance(c.nextDelayMs - 1);
    Advance(1);
    EXPECT_EQ(TakeTimes(),
              (std::vector<std::uint32_t>{start + 10 + c.lateMs, start + 10 + c.lateMs + c.nextDelayMs}));
    timerStop(timer);
  }
}

struct Rearm {
  CallLog log;
  std::uint32_t delayMs;
  bool rearmed = false;
};

void RearmOnce(TimerRecord* timer, void* userData) {
  auto* state = static_cast<Rearm*>(userData);
  state->log.Add(timer, userData);
  // Only the first call re-arms. The same callback and data make timerStart re-arm this timer
  // rather than start another, and the second firing ends it as a one-shot.
  if (!std::exchange(state->rearmed, true)) timerStart(state->delayMs, 0, RearmOnce, userData);
}

TEST_F(TimerLatenessTest, RearmFromTheCallbackIsShortenedByTheLateness) {
  // The re-armed delay is 20 minus the lateness: 5 ms late gives 15, and 25 ms late floors at 1.
  const LateCase cases[] = {{5, 15}, {25, 1}};  // re-armed with 20 ms
  for (const LateCase& c : cases) {
    SCOPED_TRACE(c.lateMs);
    Rearm state{{}, 20};
    timerStart(10, 0, RearmOnce, &state);
    const std::uint32_t start = timeGetTime();
    Advance(10 + c.lateMs);
    Advance(c.nextDelayMs - 1);
    Advance(1);
    std::vector<std::uint32_t> times;
    for (const TimerCall& call : state.log.Take()) times.push_back(call.atMs);
    EXPECT_EQ(times, (std::vector<std::uint32_t>{start + 10 + c.lateMs, start + 10 + c.lateMs + c.nextDelayMs}));
  }
}

}  // namespace
}  // namespace vorlak::test_support
