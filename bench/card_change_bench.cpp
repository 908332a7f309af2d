// A card change as the player makes it: a click on a hotspot of the sample
// world that goes to another card, from the mouse button to the new card's
// picture presented in the frame window, without a transition (goal: under
// 10 ms). The baseline is the same clicks on a spot with no hotspot, which
// pass through the same input path and change nothing.
//
// Runs in the program's folder, beside the sample world.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/game_services.h"
#include "cluster/cluster.h"
#include "controllers/main_controller.h"
#include "display/display.h"
#include "file/file_test_hooks.h"
#include "parser/command_parser.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "ratio_reporter.h"
#include "stack/stack.h"
#include "window/frame_picture_test_support.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;

// The program started as its entry starts it, at the hall of the sample
// world (card 2), with transitions off.
class PlayingProgram {
 public:
  PlayingProgram() {
    hooks::UseManualClock(100000);
    if (ProgramEngineManagers().StartCore("bench") != 0) {
      Fail("the engine did not start");
      return;
    }
    application_ = new TApplication;
    if (GameStartupCheck(&gController) != 0 || application_->Init() != 0 || gController->Init(0) != 0) {
      Fail("the game did not start");
      return;
    }
    frame_ = application_->GetMainWindow()->GetWin32Window();
    Play(500);
    // Open the door (its scripts run while the program plays on), go
    // through it.
    Click(480, 250, kNoCard, 80);
    Click(300, 150, 2, 80);
    if (CardIndex() != 2) {
      Fail("the door did not lead to the hall");
      return;
    }
    Cluster()->GetDisplay()->SetTransitionsEnabled(0);
    ready_ = true;
  }
  ~PlayingProgram() {
    delete gController;
    gController = nullptr;
    delete application_;
    ExitVORLAK();
    hooks::UseRealClock();
  }
  bool Ready() const { return ready_; }

  game::ACluster* Cluster() { return game::ACluster::Get(); }
  std::int16_t CardIndex() {
    const game::AStack* stack = Cluster() != nullptr ? Cluster()->GetStack() : nullptr;
    return stack != nullptr && stack->GetCard() != nullptr ? stack->GetCard()->GetIndex() : 0;
  }
  std::uint64_t FramesShown() {
    hooks::PresentedFrame frame;
    return hooks::LastPresentedFrame(frame_, &frame) ? frame.number : 0;
  }

  // The game takes no click while scripts of the last one still run (the
  // new card's opening ones among them): a click before they end is lost.
  void WaitForScripts() {
    const game::ACommandParser* parser = Cluster() != nullptr ? Cluster()->GetParser() : nullptr;
    for (int i = 0; i < 2000 && parser != nullptr && parser->GetPendingCount() != 0; ++i) Pass();
  }
  void Play(int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 5) Pass();
  }
  // As the program's tests play it: the reads from the disc that the last
  // pass started end, and the timers due on the moved clock (the cluster's
  // tick among them) fire, before the pass runs; otherwise the passes can
  // outrun the timer thread and the click is never acted on.
  void Pass() {
    vorlak::file::test_hooks::WaitForWorkerOperations();
    hooks::AdvanceClock(5);
    hooks::WaitForDueTimers();
    application_->RunPass();
  }
  static constexpr std::int16_t kNoCard = -1;
  // Clicks and runs the program until the card is `card` and a new frame
  // was presented (or `passes` run out); answers the passes it took.
  int Click(int x, int y, std::int16_t card, int passes) {
    const std::uint64_t shownBefore = FramesShown();
    // At the picture's point: the frame window shows it in the screen's middle.
    const POINT at = framework::test_support::OnFrame(x, y);
    hooks::ScriptMouseMove(frame_, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, at.x, at.y);
    int pass = 0;
    while (pass < passes && (CardIndex() != card || FramesShown() == shownBefore)) {
      Pass();
      ++pass;
    }
    return pass;
  }

 private:
  void Fail(const char* why) { std::fprintf(stderr, "%s\n", why); }

  TApplication* application_ = nullptr;
  HWND frame_ = nullptr;
  bool ready_ = false;
};

PlayingProgram* gProgram = nullptr;

// Forward from the hall to the tower and back: two card changes. The hall's
// way forward is a narrow hotspot: the click goes to its middle, not its
// left edge, wherever the frame puts the view.
void BM_CardChange(benchmark::State& state) {
  PlayingProgram& program = *gProgram;
  if (!program.Ready()) {
    state.SkipWithError("the sample world did not start");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    program.WaitForScripts();
    state.ResumeTiming();
    const std::uint64_t shownBefore = program.FramesShown();
    program.Click(320, 200, 3, 50);
    state.PauseTiming();
    program.WaitForScripts();
    state.ResumeTiming();
    program.Click(300, 360, 2, 50);
    if (program.CardIndex() != 2 || program.FramesShown() < shownBefore + 2) {
      state.SkipWithError("a click did not change the card and show it");
      break;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_CardChange)->Unit(benchmark::kMillisecond);

// Two clicks on the hall's wall, where no hotspot is, each followed by one
// pass of the program and a look at the frames shown.
void BM_ClickOnNothing(benchmark::State& state) {
  PlayingProgram& program = *gProgram;
  if (!program.Ready()) {
    state.SkipWithError("the sample world did not start");
    return;
  }
  for (auto _ : state) {
    program.Click(50, 50, PlayingProgram::kNoCard, 1);
    program.Click(50, 50, PlayingProgram::kNoCard, 1);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
}
BENCHMARK(BM_ClickOnNothing)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The game refuses to start without a sound output: where the machine
  // has none, the benchmark plays on the null output.
  setenv("VELMOR_NULL_AUDIO", "1", 0);
  PlayingProgram program;
  gProgram = &program;
  const int result = velmor::bench::RunWithRatios(argc, argv, {{"BM_CardChange", "BM_ClickOnNothing"}});
  gProgram = nullptr;
  return result;
}
