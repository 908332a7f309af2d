// Scheduling 10,000 timed messages at scattered delays and delivering them
// in order of due time: the framework's timer (a heap over a fixed pool of
// nodes, posting through the message queue) against a std::multimap keyed
// by due time, which keeps equal times in scheduling order. Both hand every
// message to its target's HandleMessage.
#include <cstdint>
#include <map>

#include "entity/entity.h"
#include "messages/message_queue.h"
#include "platform/testing/clock.h"
#include "ratio_reporter.h"
#include "timed/timer.h"

namespace {

constexpr std::uint32_t kPending = 10000;
constexpr std::uint32_t kLongestDelay = 5000;

class Counter : public TEntity {
 public:
  std::int16_t HandleMessage(TMessage* message) override {
    sum_ += message->code;
    return 0;
  }
  std::int64_t sum_ = 0;
};

// The same scattered delays in both runs.
std::uint32_t DelayOf(std::uint32_t i) { return (i * 2654435761u >> 7) % kLongestDelay; }

void BM_TimerSchedule(benchmark::State& state) {
  platform::test_hooks::UseManualClock(1000);
  TMessageQueue queue;
  queue.InitCache(kPending);
  TTimer timer;
  timer.Init(kPending);
  gMessageQueue = &queue;
  Counter target;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kPending; ++i)
      timer.Schedule(&target, DelayOf(i), 0, static_cast<std::int16_t>(i & 0x3FF), 0, &target);
    platform::test_hooks::AdvanceClock(kLongestDelay + 1);
    timer.Process();
    queue.DispatchAll();
  }
  gMessageQueue = nullptr;
  platform::test_hooks::UseRealClock();
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kPending);
}
BENCHMARK(BM_TimerSchedule)->Unit(benchmark::kMicrosecond);

struct Pending {
  TEntity* target;
  TEntity* sender;
  std::int16_t code;
  std::int16_t shortParameter;
};

void BM_MultimapSchedule(benchmark::State& state) {
  std::multimap<std::uint64_t, Pending> pending;
  Counter target;
  std::uint64_t now = 1000;
  for (auto _ : state) {
    for (std::uint32_t i = 0; i < kPending; ++i)
      pending.emplace(now + DelayOf(i), Pending{&target, &target, static_cast<std::int16_t>(i & 0x3FF), 0});
    now += kLongestDelay + 1;
    while (!pending.empty() && pending.begin()->first < now) {
      TMessage message;
      message.target = pending.begin()->second.target;
      message.sender = pending.begin()->second.sender;
      message.code = pending.begin()->second.code;
      message.priority = kPriorityTimed;
      pending.erase(pending.begin());
      message.target->HandleMessage(&message);
    }
  }
  benchmark::DoNotOptimize(target.sum_);
  state.SetItemsProcessed(state.iterations() * kPending);
}
BENCHMARK(BM_MultimapSchedule)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_TimerSchedule", "BM_MultimapSchedule"}});
}
