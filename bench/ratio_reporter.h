// A console reporter that, after the usual table, prints each measured
// routine's time against its baseline's from the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace velmor::bench {

struct Comparison {
  std::string routine;   // a benchmark's full name, "BM_X/2048"
  std::string baseline;  // the benchmark it is measured against
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<Comparison> comparisons) : comparisons_(std::move(comparisons)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        nanoseconds_[run.benchmark_name()] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Comparison& comparison : comparisons_) {
      const auto routine = nanoseconds_.find(comparison.routine);
      const auto baseline = nanoseconds_.find(comparison.baseline);
      if (routine == nanoseconds_.end() || baseline == nanoseconds_.end() || baseline->second <= 0) continue;
      std::printf("%s: %.1f ns; %s: %.1f ns; ratio %.2f (above 1: slower than the baseline)\n",
                  comparison.routine.c_str(), routine->second, comparison.baseline.c_str(), baseline->second,
                  routine->second / baseline->second);
    }
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }

  std::vector<Comparison> comparisons_;
  std::map<std::string, double> nanoseconds_;
};

// The main of a benchmark program that reports these comparisons.
inline int RunWithRatios(int argc, char** argv, std::vector<Comparison> comparisons) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(comparisons));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace velmor::bench
