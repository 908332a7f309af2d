// The program's start on the sample world, from the engine's managers to the
// entry card presented in the frame window (goal: under 150 ms, and a peak
// of memory under 64 MB headless), against the managers' start alone. The
// game runs on the test clock, 5 ms a pass, so that what is timed is the
// work of starting, not the game's own waits.
//
// Runs in the program's folder, beside the sample world.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

#include "app/application.h"
#include "app/game_services.h"
#include "card/card.h"
#include "cluster/cluster.h"
#include "controllers/main_controller.h"
#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "ratio_reporter.h"
#include "stack/stack.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;

constexpr int kMostPasses = 400;

bool EntryCardShown(HWND frame) {
  const game::ACluster* cluster = game::ACluster::Get();
  const game::AStack* stack = cluster != nullptr ? cluster->GetStack() : nullptr;
  if (stack == nullptr || stack->GetCard() == nullptr || stack->GetCard()->GetIndex() != 1) return false;
  if (cluster->GetParser()->GetPendingCount() != 0) return false;
  hooks::PresentedFrame shown;
  return hooks::LastPresentedFrame(frame, &shown) && shown.number > 0;
}

void BM_StartupToFirstCard(benchmark::State& state) {
  hooks::UseManualClock(100000);
  for (auto _ : state) {
    if (ProgramEngineManagers().StartCore("bench") != 0) {
      state.SkipWithError("the engine did not start");
      break;
    }
    auto* application = new TApplication;
    bool shown = false;
    if (GameStartupCheck(&gController) == 0 && application->Init() == 0 && gController->Init(0) == 0) {
      const HWND frame = application->GetMainWindow()->GetWin32Window();
      for (int pass = 0; pass < kMostPasses && !(shown = EntryCardShown(frame)); ++pass) {
        hooks::AdvanceClock(5);
        application->RunPass();
      }
    }
    delete gController;
    gController = nullptr;
    delete application;
    ExitVORLAK();
    if (!shown) {
      state.SkipWithError("the entry card was not shown");
      break;
    }
  }
  hooks::UseRealClock();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_StartupToFirstCard)->Unit(benchmark::kMillisecond);

void BM_ManagersStart(benchmark::State& state) {
  hooks::UseManualClock(100000);
  for (auto _ : state) {
    if (ProgramEngineManagers().StartCore("bench") != 0) {
      state.SkipWithError("the engine did not start");
      break;
    }
    ExitVORLAK();
  }
  hooks::UseRealClock();
}
BENCHMARK(BM_ManagersStart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The game refuses to start without a sound output: where the machine
  // has none, the benchmark plays on the null output.
  setenv("VELMOR_NULL_AUDIO", "1", 0);
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_StartupToFirstCard", "BM_ManagersStart"}});
}
