// A movie-library call as the program makes it (through the binding to the
// library loaded by name, then the library's entry: its lock and the
// caller's client record) against a direct call through a function pointer
// (goal: under 50 ns per call uncontended); and Flip32Many over 1 MB
// against a plain __builtin_bswap32 loop (goal: at least 0.9x its rate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/math/byte_swap.h"
#include "movie/movie_binding.h"
#include "ratio_reporter.h"

namespace {

[[gnu::noinline]] std::int32_t Answer(std::int16_t selector, void* args) {
  benchmark::DoNotOptimize(args);
  return selector;
}

void BM_CoreCallThroughBinding(benchmark::State& state) {
  if (LoadMovieLibraries(nullptr) != kMovieLibrariesLoaded) {
    state.SkipWithError("the movie library did not load");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(MovieCoreCall(kCoreGetFirstError, nullptr));
  ReleaseMovieLibraries();
}
BENCHMARK(BM_CoreCallThroughBinding);

void BM_DirectCall(benchmark::State& state) {
  std::int32_t (*call)(std::int16_t, void*) = &Answer;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call);
    benchmark::DoNotOptimize(call(kCoreGetFirstError, nullptr));
  }
}
BENCHMARK(BM_DirectCall);

constexpr std::size_t kMegabyte = 1 << 20;

void BM_Flip32Many(benchmark::State& state) {
  std::vector<std::uint32_t> values(kMegabyte / 4, 0x01020304u);
  for (auto _ : state) {
    movielib::core::Flip32Many(values.data(), static_cast<std::int32_t>(values.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_Flip32Many);

void BM_BuiltinSwapLoop(benchmark::State& state) {
  std::vector<std::uint32_t> values(kMegabyte / 4, 0x01020304u);
  for (auto _ : state) {
    for (std::uint32_t& value : values) value = __builtin_bswap32(value);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kMegabyte);
}
BENCHMARK(BM_BuiltinSwapLoop);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(
      argc, argv, {{"BM_CoreCallThroughBinding", "BM_DirectCall"}, {"BM_Flip32Many", "BM_BuiltinSwapLoop"}});
}
