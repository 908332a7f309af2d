// SampleIndexAtTime over a 100,000-sample table, in steady play and in
// random seeks, against std::upper_bound on the array of sample times
// (goal: play at least 2x faster, seeks within 2x); and the scheduler's
// re-arming of its one timer event against a bare timeSetEvent and
// timeKillEvent pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ratio_reporter.h"
#include "time/sample_index.h"
#include "time/scheduler.h"
#include "win/winmm.h"

namespace {

using cincore::SampleEntry;

constexpr int kSamples = 100000;
constexpr std::int32_t kWindow = 1800;  // 3 s at 600 units a second

struct Tables {
  std::vector<SampleEntry> entries;
  std::vector<std::int32_t> times;  // the same start times, for the baseline
  std::int32_t end = 0;
};

const Tables& TheTables() {
  static const Tables tables = [] {
    Tables t;
    std::mt19937 random(7);
    std::int32_t time = 0;
    for (int i = 0; i < kSamples; ++i) {
      t.entries.push_back(SampleEntry{time, 1, 0, 0, 0});
      t.times.push_back(time);
      time += 15 + static_cast<std::int32_t>(random() % 11);  // frames of 15 to 25 units
    }
    t.entries.push_back(SampleEntry{time, 0, cincore::kSampleEnd, 0, 0});
    t.end = time;
    return t;
  }();
  return tables;
}

std::int32_t UpperBoundIndex(const std::vector<std::int32_t>& times, std::int32_t t) {
  const auto after = std::upper_bound(times.begin(), times.end(), t);
  return std::max<std::int32_t>(static_cast<std::int32_t>(after - times.begin()), 1);
}

// Steady play: the time moves a few units per look-up, as the clock does
// between tasks.
void BM_SampleIndexPlay(benchmark::State& state) {
  const Tables& tables = TheTables();
  std::int32_t t = 0, current = 0;
  for (auto _ : state) {
    t = t + 7 < tables.end ? t + 7 : 0;
    current = cincore::SampleIndexAtTime(tables.entries, current, kWindow, t);
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_SampleIndexPlay);

void BM_UpperBoundPlay(benchmark::State& state) {
  const Tables& tables = TheTables();
  std::int32_t t = 0, current = 0;
  for (auto _ : state) {
    t = t + 7 < tables.end ? t + 7 : 0;
    current = UpperBoundIndex(tables.times, t);
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_UpperBoundPlay);

std::vector<std::int32_t> SeekTimes() {
  std::mt19937 random(11);
  std::vector<std::int32_t> seeks(4096);
  for (std::int32_t& t : seeks) t = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(TheTables().end));
  return seeks;
}

void BM_SampleIndexSeek(benchmark::State& state) {
  const Tables& tables = TheTables();
  const std::vector<std::int32_t> seeks = SeekTimes();
  std::size_t next = 0;
  std::int32_t current = 0;
  for (auto _ : state) {
    current = cincore::SampleIndexAtTime(tables.entries, current, kWindow, seeks[next++ & 4095]);
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_SampleIndexSeek);

void BM_UpperBoundSeek(benchmark::State& state) {
  const Tables& tables = TheTables();
  const std::vector<std::int32_t> seeks = SeekTimes();
  std::size_t next = 0;
  std::int32_t current = 0;
  for (auto _ : state) {
    current = UpperBoundIndex(tables.times, seeks[next++ & 4095]);
    benchmark::DoNotOptimize(current);
  }
}
BENCHMARK(BM_UpperBoundSeek);

void NoWork(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}
void NoTask(std::uint32_t, std::uint32_t, std::uint32_t, void*, std::uintptr_t) {}

// Each iteration asks for a task at a new time, so the armed event is
// killed and a new one set: 10,000 times a run.
void BM_SchedulerRearm(benchmark::State& state) {
  cincore::SchedulerInit(nullptr);
  cincore::RegisterSchedulerTask(1, nullptr, NoTask);
  std::uint32_t flip = 0;
  for (auto _ : state) {
    cincore::RemoveSchedulerTask(1);
    cincore::RegisterSchedulerTask(1, nullptr, NoTask);
    benchmark::DoNotOptimize(cincore::ScheduleTaskAt(1, timeGetTime() + 300 + (++flip & 1)));
  }
  cincore::RemoveSchedulerTask(1);
  cincore::SchedulerStop();
}
BENCHMARK(BM_SchedulerRearm)->Iterations(10000);

void BM_BareTimerSetAndKill(benchmark::State& state) {
  for (auto _ : state) {
    const UINT id = timeSetEvent(300, 1, NoWork, 0, TIME_ONESHOT);
    benchmark::DoNotOptimize(timeKillEvent(id));
  }
}
BENCHMARK(BM_BareTimerSetAndKill)->Iterations(10000);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_SampleIndexPlay", "BM_UpperBoundPlay"},
                                       {"BM_SampleIndexSeek", "BM_UpperBoundSeek"},
                                       {"BM_SchedulerRearm/iterations:10000", "BM_BareTimerSetAndKill/iterations:10000"}});
}
