// A card change as the player makes it: a click on a hotspot of the sample
// world that goes to another card, from the mouse button to the new card's
// picture presented in the frame window, without a transition (goal: under
// 10 ms). The change is over when a frame presented since the click shows
// the new card, not at the first frame presented once the card's number
// changed: that can be the old card's last frame, presented late, with the
// new card not yet drawn. The baseline is the same clicks on a spot with no
// hotspot, which pass through the same input path and change nothing.
//
// Runs in the program's folder, beside the sample world.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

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
#include "win/user.h"

namespace {

namespace hooks = platform::test_hooks;

// A card, and once learnt, what the frame shows at a point of its picture
// when the card stands.
struct Card {
  std::int16_t index;
  int x = 0, y = 0;
  std::optional<std::uint32_t> shown{};
};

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
    Click(300, 150, Card{kHall}, 80);
    if (CardIndex() != kHall) {
      Fail("the door did not lead to the hall");
      return;
    }
    Cluster()->GetDisplay()->SetTransitionsEnabled(0);
    // What each card shows once it stands, its change and scripts over.
    hall_.shown = ShownOnceStill(hall_);
    Click(kToTower.x, kToTower.y, Card{kTower}, 80);
    tower_.shown = ShownOnceStill(tower_);
    Click(kToHall.x, kToHall.y, Card{kHall}, 80);
    if (CardIndex() != kHall || ShownOnceStill(tower_) == tower_.shown || ShownOnceStill(hall_) != hall_.shown) {
      Fail("the hall and the tower cannot be told apart on the screen");
      return;
    }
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
  std::uint64_t FramesShown() { return ShownFrame().number; }

  static constexpr std::int16_t kHall = 2;
  static constexpr std::int16_t kTower = 3;
  const Card& Hall() const { return hall_; }
  const Card& Tower() const { return tower_; }
  // The hall's way forward is a narrow hotspot: the click goes to its
  // middle, not its left edge, wherever the frame puts the view.
  static constexpr POINT kToTower{320, 200};
  static constexpr POINT kToHall{300, 360};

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
  // Runs the program until no message waits in its queue (at most
  // `passes` passes); answers the passes it took. Each pass takes one
  // message, and a click is several.
  int HandleQueuedMessages(int passes) {
    int pass = 0;
    MSG waiting{};
    while (pass < passes && PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
      Pass();
      ++pass;
    }
    return pass;
  }
  static constexpr Card kNoCard{-1};
  // Clicks and runs the program until the card is `card` and a frame
  // presented since shows it (any frame while what it shows is not yet
  // learnt), or `passes` run out; answers the passes it took.
  int Click(int x, int y, const Card& card, int passes) {
    const std::uint64_t shownBefore = FramesShown();
    // At the picture's point: the frame window shows it in the screen's middle.
    const POINT at = framework::test_support::OnFrame(x, y);
    hooks::ScriptMouseMove(frame_, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, at.x, at.y);
    hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, at.x, at.y);
    int pass = 0;
    while (pass < passes && !ShownSince(card, shownBefore)) {
      Pass();
      ++pass;
    }
    return pass;
  }

 private:
  void Fail(const char* why) { std::fprintf(stderr, "%s\n", why); }

  // The last frame presented (number 0 and no pixels when none was). Each
  // read copies all of it, as each look at the frames shown always did.
  hooks::PresentedFrame ShownFrame() {
    hooks::PresentedFrame frame;
    if (!hooks::LastPresentedFrame(frame_, &frame)) frame = {};
    return frame;
  }
  // The frame's pixel that shows the picture's point (x, y).
  static std::optional<std::uint32_t> ShownAt(const hooks::PresentedFrame& frame, int x, int y) {
    const POINT at = framework::test_support::OnShown(frame.width, frame.height, x, y);
    if (at.x < 0 || at.y < 0 || at.x >= frame.width || at.y >= frame.height) return std::nullopt;
    return frame.pixels[static_cast<std::size_t>(at.y) * frame.width + static_cast<std::size_t>(at.x)];
  }
  bool ShownSince(const Card& card, std::uint64_t shownBefore) {
    if (CardIndex() != card.index) return false;
    const hooks::PresentedFrame frame = ShownFrame();
    return frame.number != shownBefore && (!card.shown || ShownAt(frame, card.x, card.y) == card.shown);
  }
  // What the frame shows at the card's point once the program has played
  // on until the scripts of the last click ended, and a while more.
  std::optional<std::uint32_t> ShownOnceStill(const Card& card) {
    WaitForScripts();
    Play(400);
    return ShownAt(ShownFrame(), card.x, card.y);
  }

  TApplication* application_ = nullptr;
  HWND frame_ = nullptr;
  bool ready_ = false;
  // The hall's wall, the tower's picture over its water.
  Card hall_{kHall, 100, 100};
  Card tower_{kTower, 300, 100};
};

PlayingProgram* gProgram = nullptr;

// Forward from the hall to the tower and back: two card changes.
void BM_CardChange(benchmark::State& state) {
  PlayingProgram& program = *gProgram;
  if (!program.Ready()) {
    state.SkipWithError("the sample world did not start");
    return;
  }
  constexpr int kMostPasses = 50;
  std::int64_t passes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    program.WaitForScripts();
    state.ResumeTiming();
    const int toTower =
        program.Click(PlayingProgram::kToTower.x, PlayingProgram::kToTower.y, program.Tower(), kMostPasses);
    state.PauseTiming();
    program.WaitForScripts();
    state.ResumeTiming();
    const int toHall = program.Click(PlayingProgram::kToHall.x, PlayingProgram::kToHall.y, program.Hall(), kMostPasses);
    if (toTower == kMostPasses || toHall == kMostPasses) {
      state.SkipWithError("a click did not change the card and show it");
      break;
    }
    passes += toTower + toHall;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2);
  // Passes of the program from the click to the card shown, per change.
  if (state.iterations() > 0) state.counters["passes"] = static_cast<double>(passes) / (2.0 * state.iterations());
}
BENCHMARK(BM_CardChange)->Unit(benchmark::kMillisecond);

// Two clicks on the hall's wall, where no hotspot is, each followed by one
// pass of the program and a look at the frames shown. A pass takes one
// message of the several of a click: the rest are handled untimed, or the
// clicks would pile up in the queue (tens of thousands in a run) and a
// click measured after them would wait behind them all.
void BM_ClickOnNothing(benchmark::State& state) {
  PlayingProgram& program = *gProgram;
  if (!program.Ready()) {
    state.SkipWithError("the sample world did not start");
    return;
  }
  constexpr int kMostPasses = 50;
  for (auto _ : state) {
    program.Click(50, 50, PlayingProgram::kNoCard, 1);
    program.Click(50, 50, PlayingProgram::kNoCard, 1);
    state.PauseTiming();
    const int passes = program.HandleQueuedMessages(kMostPasses);
    state.ResumeTiming();
    if (passes == kMostPasses) {
      state.SkipWithError("the clicks' messages were not all handled");
      break;
    }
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
