// A cooperative thread switch round trip against the same hand-over between
// two Windows threads through a condition variable. Prints how many times
// faster the cooperative switch is.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "os/threads/context_switch.h"
#include "os/threads/fiber_sanitizer.h"
#include "os/threads/os_threads.h"
#include "os/threads/thread_lifecycle.h"
#include "os/threads/thread_stack.h"

namespace {

using vorlak::threads::MachineContext;

// Main -> partner -> main through the thread manager's osSwitchToThread.
void BM_CoopSwitchToThread(benchmark::State& state) {
  if (osInitThreads() != 0) {
    state.SkipWithError("thread manager did not start");
    return;
  }
  // The partner is a lambda without captures, which the language lets convert to a plain function
  // pointer, so the flag it reads must be static rather than captured. It is reset on entry
  // because a static keeps its value from the library's earlier calls of this function.
  static bool stop;
  stop = false;
  OsThread* partner = osCreateThread(
      [](void*) {
        while (!stop) osSwitchToThread(osGetMainThread());
      },
      nullptr, 0, 1);
  // The new thread runs only once it is resumed and then switched to; each switch into it comes
  // back here after it switches to the main thread.
  osResumeThread(partner);
  // One iteration is a full round trip: main switches to the partner, whose loop switches straight
  // back.
  for (auto _ : state) osSwitchToThread(partner);
  stop = true;
  // With stop set, the partner's loop ends and its function returns; this last switch gives it the
  // turn to do so before the manager is ended.
  osSwitchToThread(partner);  // lets it end
  osTermThreads();
}
BENCHMARK(BM_CoopSwitchToThread);

// The bare machine switch, without the scheduler's choice.
struct RawPair {
  MachineContext main;
  MachineContext partner;
  vorlak::threads::ThreadStack* stack;
  // Bounds of the main thread's stack, filled in by the partner's first FinishSwitch and passed
  // back each time it switches to main.
  const void* mainBottom = nullptr;
  std::size_t mainSize = 0;
};

// Brackets each machine switch: StartSwitch is given the stack about to be entered, and when this
// side is switched back to, FinishSwitch writes the bounds of the stack it came from into the
// out-parameters.
void SwitchRaw(MachineContext& from, MachineContext& to, const void* toBottom, std::size_t toSize,
               const void** fromBottom, std::size_t* fromSize) {
  void* fakeStack = nullptr;
  vorlak::threads::fiber::StartSwitch(&fakeStack, toBottom, toSize);
  vorlak::threads::SwitchContext(from, to);
  vorlak::threads::fiber::FinishSwitch(fakeStack, fromBottom, fromSize);
}

void RawPartner(void* argument) {
  auto& pair = *static_cast<RawPair*>(argument);
  const void* ignoredBottom = nullptr;
  std::size_t ignoredSize = 0;
  // The partner first runs fresh from PrepareContext, not by returning from SwitchRaw, so it
  // finishes main's first switch itself with no saved state and keeps main's stack bounds for
  // every switch back.
  vorlak::threads::fiber::FinishSwitch(nullptr, &pair.mainBottom, &pair.mainSize);
  // This never returns; each pass hands control to main and resumes here at main's next switch.
  for (;;) {
    SwitchRaw(pair.partner, pair.main, pair.mainBottom, pair.mainSize, &ignoredBottom, &ignoredSize);
  }
}

void BM_RawContextSwitch(benchmark::State& state) {
  auto stack = vorlak::threads::ThreadStack::Create(0);
  RawPair pair{};
  pair.stack = stack.get();
  // The partner starts at RawPartner on its own stack, with the pair as argument, on main's first
  // switch.
  vorlak::threads::PrepareContext(pair.partner, stack->Bottom(), stack->Size(), &RawPartner, &pair);
  // Main passes the partner stack's own bounds each time, so the bounds FinishSwitch reports here
  // are not needed.
  const void* ignoredBottom = nullptr;
  std::size_t ignoredSize = 0;
  for (auto _ : state) {
    SwitchRaw(pair.main, pair.partner, stack->Bottom(), stack->Size(), &ignoredBottom, &ignoredSize);
  }
  // The partner stays parked in its switch; its stack goes with `stack`.
}
BENCHMARK(BM_RawContextSwitch);

// The baseline: two Windows threads handing a turn back and forth.
void BM_CondvarPingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable toPartner;
  std::condition_variable toMain;
  bool partnersTurn = false;
  bool stop = false;
  std::thread partner([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      // The predicate covers spurious wakeups and a turn granted before the partner began to wait.
      toPartner.wait(lock, [&] { return partnersTurn || stop; });
      if (stop) return;
      partnersTurn = false;
      toMain.notify_one();
    }
  });
  {
    // Main holds the lock except while it waits, so the partner's side of each turn runs only
    // inside that wait.
    std::unique_lock lock(mutex);
    for (auto _ : state) {
      partnersTurn = true;
      toPartner.notify_one();
      toMain.wait(lock, [&] { return !partnersTurn; });
    }
    // Set under the lock so the partner's predicate sees it; the notify follows once the lock is
    // released.
    stop = true;
  }
  toPartner.notify_one();
  partner.join();
}
// Real time, since the library's default counts the main thread's CPU time, which leaves out the
// time it spends blocked in wait.
BENCHMARK(BM_CondvarPingPong)->UseRealTime();

// Prints the ratio of the baseline to each cooperative switch at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Only per-iteration runs without errors are kept, not aggregates; a later run of the same
      // name replaces an earlier one.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        nanoseconds_[run.run_name.function_name] = run.GetAdjustedRealTime() * Multiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Printed after the console's own output; if the baseline was filtered out, nothing is added.
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto baseline = nanoseconds_.find("BM_CondvarPingPong");
    if (baseline == nanoseconds_.end()) return;
    for (const char* name : {"BM_CoopSwitchToThread", "BM_RawContextSwitch"}) {
      const auto it = nanoseconds_.find(name);
      // A missing or non-positive time is skipped so the division stays defined; 5000 ns against
      // 100 ns prints 50.0x.
      if (it == nanoseconds_.end() || it->second <= 0) continue;
      std::printf("%s round trip: %.1f ns; condition-variable ping-pong: %.1f ns; %.1fx faster\n", name,
                  it->second, baseline->second, baseline->second / it->second);
    }
  }

 private:
  // Converts a run's time unit to nanoseconds: 1.5 in microseconds gives 1500; nanoseconds fall to
  // the default 1.
  static double Multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }

  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize removes the flags the library knows; anything left over ends the program with 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
