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

  // With repetitions, each benchmark's median over them is compared, which
  // a busy machine sways far less than the last repetition alone.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double nanoseconds = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
      if (run.run_type == Run::RT_Iteration) {
        nanoseconds_[run.run_name.str()] = nanoseconds;
      } else if (run.aggregate_name == "median") {
        medians_[run.run_name.str()] = nanoseconds;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [name, median] : medians_) nanoseconds_[name] = median;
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
  std::map<std::string, double> medians_;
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
