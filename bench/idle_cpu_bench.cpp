// The program showing a still card on the sample world, its ambient sound
// playing, on the real clock: the share of a core the whole program costs
// (goal: at most 0.5%) and the game's tick period (goal: 25 ms, within
// 2 ms), with the loop waiting while nothing is due, against the same loop
// spinning. The card is still once its opening is over: the entrance's
// tune has played and what it left going has settled.
//
// Runs in the program's folder, beside the sample world.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/application.h"
#include "app/game_services.h"
#include "cluster/cluster.h"
#include "controllers/main_controller.h"
#include "messages/message_queue.h"
#include "ratio_reporter.h"
#include "timed/timer.h"
#include "utilities/game_media.h"
#include "win/user.h"

namespace {

// Runs of a few seconds each: a second's run swings with what else the
// machine does.
constexpr std::uint32_t kRunMs = 3000;
// The entrance's opening (its tune) ends well within this; what it leaves
// going (the tune's end told, the synthesizer let go) within the settling.
constexpr int kMostOpeningMs = 20000;
constexpr std::uint32_t kSettleMs = 2000;

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Ends the run loop when its timed message comes.
class Stopper : public TEntity {
 public:
  std::int16_t HandleMessage(TMessage*) override {
    PostQuitMessage(0);
    return 0;
  }
};

// The program started as its entry starts it, at the entry card.
class StillProgram {
 public:
  StillProgram() {
    if (ProgramEngineManagers().StartCore("bench") != 0) return;
    application_ = new TApplication;
    if (GameStartupCheck(&gController) != 0 || application_->Init() != 0 || gController->Init(0) != 0) return;
    // Up to the entry card, its scripts run, and its tune over.
    RunFor(500, true);
    for (int waited = 0; waited < kMostOpeningMs && TuneStillPlays(); waited += 500) RunFor(500, true);
    RunFor(kSettleMs, true);
    ready_ = game::ACluster::Get() != nullptr && game::ACluster::Get()->GetStack() != nullptr && !TuneStillPlays();
  }
  ~StillProgram() {
    delete gController;
    gController = nullptr;
    delete application_;
    ExitVORLAK();
  }
  bool Ready() const { return ready_; }
  static bool TuneStillPlays() {
    game::GameMedia* media = game::GetGameMedia();
    return media != nullptr && media->CurrentForegroundSound() != 0 &&
           media->IsForegroundPlaying(media->CurrentForegroundSound());
  }

  struct Cost {
    double cpuShare;    // of one core
    double tickPeriod;  // ms between ticks, on average
  };
  Cost RunFor(std::uint32_t ms, bool waits) {
    application_->SetWaitsWhenIdle(waits);
    Stopper stopper;
    gTimer->Schedule(&stopper, ms, 0, 1, 0, nullptr);
    const game::ACluster* cluster = game::ACluster::Get();
    const std::uint32_t ticksBefore = cluster != nullptr ? cluster->GetTicksHandled() : 0;
    const double cpu = ProcessCpuSeconds();
    const double wall = WallSeconds();
    application_->Run();
    const double wallSpent = WallSeconds() - wall;
    const std::uint32_t ticks = cluster != nullptr ? cluster->GetTicksHandled() - ticksBefore : 0;
    return Cost{(ProcessCpuSeconds() - cpu) / wallSpent, ticks != 0 ? wallSpent * 1000.0 / ticks : 0.0};
  }

 private:
  TApplication* application_ = nullptr;
  bool ready_ = false;
};

StillProgram* gProgram = nullptr;
// What the waiting loop cost, for the goal's line; negative until measured.
double gWaitingCpuPercent = -1;
constexpr double kGoalCpuPercent = 0.5;

void RunStill(benchmark::State& state, bool waits) {
  if (gProgram == nullptr || !gProgram->Ready()) {
    state.SkipWithError("the sample world did not start, or its entrance never went still");
    return;
  }
  double cpu = 0;
  double period = 0;
  for (auto _ : state) {
    const StillProgram::Cost cost = gProgram->RunFor(kRunMs, waits);
    cpu = std::max(cpu, cost.cpuShare);
    period = std::max(period, cost.tickPeriod);
  }
  state.counters["cpu_percent"] = cpu * 100.0;
  state.counters["tick_ms"] = period;
  if (waits) gWaitingCpuPercent = cpu * 100.0;
}

void BM_StillCardWaiting(benchmark::State& state) { RunStill(state, true); }
BENCHMARK(BM_StillCardWaiting)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_StillCardSpinning(benchmark::State& state) { RunStill(state, false); }
BENCHMARK(BM_StillCardSpinning)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // The game refuses to start without a sound output: where the machine
  // has none, the benchmark plays on the null output.
  setenv("VELMOR_NULL_AUDIO", "1", 0);
  StillProgram program;
  gProgram = &program;
  const int result = velmor::bench::RunWithRatios(argc, argv, {{"BM_StillCardWaiting", "BM_StillCardSpinning"}});
  gProgram = nullptr;
  if (gWaitingCpuPercent >= 0) {
    std::printf("still card: %.2f%% of a core (goal: at most %.2f%%, %s)\n", gWaitingCpuPercent, kGoalCpuPercent,
                gWaitingCpuPercent <= kGoalCpuPercent ? "met" : "not met");
  }
  return result;
}
