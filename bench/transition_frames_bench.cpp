// A full transition on the frame window, as the player sees it: the
// display's flush plays a scroll and a cross-fade at the slowest speed (the
// scroll 700 ms, the cross-fade 1200 ms in 32 steps) from one card to the
// next while the desktop presents the window at most once per refresh of
// the display (the refresh the layer reports), as a vertical blank paces a
// real screen. Counters per transition:
// - drawn: the frames the effect drew (its steps that changed something);
// - shown: the frames the desktop presented meanwhile (the last one
//   included, shown at the refresh after the flush);
// - unshown: drawn frames never shown (drawn - shown when positive).
// The goal: no frame drawn that is never shown (unshown = 0). The baseline
// is the display alone for the transition's time, its refreshes counted:
// the most frames a transition can show.
//
// And the processor time (of the whole process) a 700 ms wipe takes: the
// transition's loop on the real clock, against the same frames drawn and
// shown back to back (the clock moved on by a refresh at each of the
// loop's turns, so nothing is waited for). A loop that computes and shows
// one frame a refresh and sleeps in between costs about what its frames do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "display/display.h"
#include "effects/effect.h"
#include "gfx/gfx.h"
#include "gfx/region/region.h"
#include "mem/mem.h"
#include "os/os_core.h"
#include "os/threads/os_threads.h"
#include "pages/page.h"
#include "pages/port_scope.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;

constexpr Rect kFrame{0, 0, 608, 436};
constexpr Rect kView{0, 0, 608, 392};
constexpr std::int16_t kWipe = 0;
constexpr std::int16_t kScrollLeft = 4;
constexpr std::int16_t kCrossFade = 16;
constexpr std::int16_t kSlowestSpeed = 2;  // 700 ms, 32 cross-fade steps

// The refresh rate the layer's desktop reports for the screen.
int ScreenRefreshHz() {
  HDC screen = GetDC(nullptr);
  const int hz = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return hz > 1 ? hz : 60;
}

// Presents the window at the first idle pass of each refresh period (the
// idle passes run at every yield of the transition's frame loop), and at
// no other time: at most one frame shown per refresh.
class RefreshPacer {
 public:
  RefreshPacer() : hz_(ScreenRefreshHz()) { task_ = osInstallIdleTask(&RefreshPacer::Pass, this, -1); }
  ~RefreshPacer() {
    if (task_ != nullptr) osRemoveIdleTask(task_);
  }
  RefreshPacer(const RefreshPacer&) = delete;
  RefreshPacer& operator=(const RefreshPacer&) = delete;

  bool Ready() const { return task_ != nullptr; }
  std::uint64_t Refreshes() const { return refreshes_; }
  // Yields until the next refresh has presented.
  void AwaitRefresh() {
    const std::uint64_t before = refreshes_;
    while (refreshes_ == before) osYield();
  }

 private:
  static void Pass(IdleTask* /*task*/, void* self) {
    auto* pacer = static_cast<RefreshPacer*>(self);
    const std::uint64_t period = std::uint64_t{osGetTime()} * static_cast<std::uint64_t>(pacer->hz_) / 1000;
    if (period == pacer->period_) return;
    pacer->period_ = period;
    ++pacer->refreshes_;
    // A look at the messages is where the desktop thread presents what
    // changed.
    MSG message{};
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  }

  int hz_;
  IdleTask* task_ = nullptr;
  std::uint64_t period_ = 0;
  std::uint64_t refreshes_ = 0;
};

// An effect that counts the frames the one it wraps draws.
class CountedEffect : public game::AEffect {
 public:
  CountedEffect(std::unique_ptr<game::AEffect> effect, std::uint64_t* frames)
      : effect_(std::move(effect)), frames_(frames) {
    CopyKind();
  }
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override {
    effect_->Init(source, destination, scratch, rect, n);
    CopyKind();
  }
  // A frame is drawn when the step reports what it changed: a step after
  // the effect's end changes nothing and reaches no screen. The display
  // empties the region before each step.
  std::int16_t Step(std::uint16_t t, GfxRegion region) override {
    const std::int16_t done = effect_->Step(t, region);
    if (region != 0 && rgnIsEmpty(region) == 0) ++*frames_;
    return done;
  }
  game::OffsetPan GetOffsetPan() const override { return effect_->GetOffsetPan(); }
  void SetOffset(std::int16_t offset) override { effect_->SetOffset(offset); }

 private:
  void CopyKind() {
    timeBased_ = effect_->IsTimeBased() ? 1 : 0;
    usesScratch_ = effect_->UsesScratch() ? 1 : 0;
  }

  std::unique_ptr<game::AEffect> effect_;
  std::uint64_t* frames_;
};

class CountingDisplay : public game::ADisplay {
 public:
  using ADisplay::ADisplay;
  std::uint64_t framesDrawn = 0;

 protected:
  std::unique_ptr<game::AEffect> MakeEffect(std::int16_t code) override {
    std::unique_ptr<game::AEffect> effect = ADisplay::MakeEffect(code);
    if (!effect) return effect;
    return std::make_unique<CountedEffect>(std::move(effect), &framesDrawn);
  }
};

class WindowController : public TMController {
 public:
  using TMController::Init;
  std::int16_t Init(std::int32_t id) override {
    if (TMController::Init(id) != 0) return 1;
    return TApplication::Get()->MakeWindow(0, 0, 1, 1, 1) == nullptr ? 1 : 0;
  }
};

TPage* MakePage(TWindow* window) {
  auto* page = new TPage(window, nullptr);
  if (page->Init(window, &kFrame, 0) != 0) {
    delete page;
    return nullptr;
  }
  return page;
}

// The program as far as its frame window, with the main controller's
// pages (buffer, card, cross-fade) and a display over them.
class TransitionWorld {
 public:
  TransitionWorld() {
    hooks::SetDisplayMode(640, 480, 16);
    if (ProgramEngineManagers().StartCore("bench") != 0) return;
    application_ = new TApplication;
    controller_ = new WindowController;
    gController = controller_;
    application_->SetGeometry(kFrame.right, kFrame.bottom, 65536, 1, 1);
    if (application_->Init() != 0 || controller_->Init(0) != 0) return;
    window_ = application_->GetMainWindow();
    frame_ = window_->GetWin32Window();
    TPage* buffer = MakePage(window_);
    card_ = MakePage(window_);
    TPage* scratch = MakePage(window_);
    if (buffer == nullptr || card_ == nullptr || scratch == nullptr) return;
    card_->Show(0, 0, 1);
    scratch->Show(0, 0, 1);
    display_ = std::make_unique<CountingDisplay>(kFrame, kView, window_, buffer, card_, scratch);
    display_->SetTransitionSpeed(kSlowestSpeed);
    // A picture too short to draw: drawing it only marks the view as
    // changed, over what the card page was given directly.
    unchanged_ = memAllocHandle(1);
    if (unchanged_ == 0) return;
    // Let the window settle: its first paint and activation.
    for (int pass = 0; pass < 50 && application_->RunPass() != 0; ++pass) {
    }
    pacer_ = std::make_unique<RefreshPacer>();
    ready_ = pacer_->Ready();
  }
  ~TransitionWorld() {
    pacer_.reset();
    display_.reset();
    if (unchanged_ != 0) memFreeHandle(unchanged_);
    delete controller_;
    gController = nullptr;
    delete application_;
    ExitVORLAK();
  }
  TransitionWorld(const TransitionWorld&) = delete;
  TransitionWorld& operator=(const TransitionWorld&) = delete;

  bool Ready() const { return ready_; }
  RefreshPacer& Pacer() { return *pacer_; }
  CountingDisplay& Display() { return *display_; }
  std::uint64_t FramesShown() const {
    hooks::PresentedFrame frame;
    return hooks::LastPresentedFrame(frame_, &frame) ? frame.number : 0;
  }

  // The card in the colour (0xRRGGBB) on screen, without a transition.
  void ShowCard(std::uint32_t rgb) {
    display_->LockUpdate();
    NewCard(rgb);
    display_->UnlockUpdate(0);
    pacer_->AwaitRefresh();
  }
  // The next card in the colour, through the transition of the code.
  void Transition(std::int16_t code, std::uint32_t rgb) {
    display_->LockUpdate();
    NewCard(rgb);
    display_->QueueEffect(code, kView);
    display_->UnlockUpdate(0);
  }

 private:
  void NewCard(std::uint32_t rgb) {
    {
      PortScope scope(card_->GetPort());
      GfxColor fill;
      fill.SetRGB(rgb);
      gfxFillRect(&kView, fill, kGfxModeCopy);
    }
    display_->DrawBitmapData(unchanged_, kView, kView, card_->GetPort());
  }

  TApplication* application_ = nullptr;
  WindowController* controller_ = nullptr;
  TWindow* window_ = nullptr;
  HWND frame_ = nullptr;
  TPage* card_ = nullptr;
  std::unique_ptr<CountingDisplay> display_;
  std::unique_ptr<RefreshPacer> pacer_;
  MemHandle unchanged_ = 0;
  bool ready_ = false;
};

TransitionWorld* gWorld = nullptr;

void ReportFrames(benchmark::State& state, std::uint64_t drawn, std::uint64_t shown) {
  const double transitions = static_cast<double>(state.iterations());
  state.counters["drawn"] = static_cast<double>(drawn) / transitions;
  state.counters["shown"] = static_cast<double>(shown) / transitions;
  state.counters["unshown"] = static_cast<double>(drawn > shown ? drawn - shown : 0) / transitions;
}

void BM_FullTransition(benchmark::State& state) {
  if (!gWorld->Ready()) {
    state.SkipWithError("the frame window could not be set up");
    return;
  }
  const auto code = static_cast<std::int16_t>(state.range(0));
  TransitionWorld& world = *gWorld;
  std::uint64_t drawn = 0;
  std::uint64_t shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.ShowCard(0x203040);
    world.Display().framesDrawn = 0;
    const std::uint64_t shownBefore = world.FramesShown();
    state.ResumeTiming();
    world.Transition(code, 0xC0A080);
    // The last frame is shown at the next refresh.
    world.Pacer().AwaitRefresh();
    state.PauseTiming();
    drawn += world.Display().framesDrawn;
    shown += world.FramesShown() - shownBefore;
    state.ResumeTiming();
  }
  ReportFrames(state, drawn, shown);
}
BENCHMARK(BM_FullTransition)
    ->Arg(kScrollLeft)
    ->Arg(kCrossFade)
    ->ArgName("code")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The display alone for a transition's time: each refresh counted.
void BM_RefreshesAlone(benchmark::State& state) {
  if (!gWorld->Ready()) {
    state.SkipWithError("the frame window could not be set up");
    return;
  }
  const auto ms = static_cast<std::uint32_t>(state.range(0));
  RefreshPacer& pacer = gWorld->Pacer();
  std::uint64_t refreshes = 0;
  for (auto _ : state) {
    const std::uint64_t before = pacer.Refreshes();
    const std::uint32_t start = osGetTime();
    while (osGetTime() - start < ms) osYield();
    refreshes += pacer.Refreshes() - before;
  }
  state.counters["refreshes"] = static_cast<double>(refreshes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RefreshesAlone)->Arg(700)->Arg(1200)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// With the manual clock: each turn the loop gives the other threads moves
// time on by one refresh, so the frames follow each other at once.
class RefreshPerTurn {
 public:
  RefreshPerTurn() : periodMs_(1000 / static_cast<std::uint32_t>(ScreenRefreshHz())) {
    hooks::UseManualClock(osGetTime());
    task_ = osInstallIdleTask(&RefreshPerTurn::Pass, this, -1);
  }
  ~RefreshPerTurn() {
    if (task_ != nullptr) osRemoveIdleTask(task_);
    hooks::UseRealClock();
  }
  RefreshPerTurn(const RefreshPerTurn&) = delete;
  RefreshPerTurn& operator=(const RefreshPerTurn&) = delete;

 private:
  static void Pass(IdleTask* /*task*/, void* self) {
    hooks::AdvanceClock(static_cast<RefreshPerTurn*>(self)->periodMs_);
  }
  std::uint32_t periodMs_;
  IdleTask* task_ = nullptr;
};

// A 700 ms wipe, its processor time reported as the iteration's time.
// range(0): 0 on the real clock, 1 with the frames back to back.
void BM_WipeCpu(benchmark::State& state) {
  if (!gWorld->Ready()) {
    state.SkipWithError("the frame window could not be set up");
    return;
  }
  const bool backToBack = state.range(0) != 0;
  TransitionWorld& world = *gWorld;
  std::uint64_t drawn = 0;
  double wallMs = 0;
  for (auto _ : state) {
    world.ShowCard(0x203040);
    world.Display().framesDrawn = 0;
    const std::uint32_t startMs = osGetTime();
    const double cpuBefore = ProcessCpuSeconds();
    {
      std::unique_ptr<RefreshPerTurn> turns = backToBack ? std::make_unique<RefreshPerTurn>() : nullptr;
      world.Transition(kWipe, 0xC0A080);
    }
    state.SetIterationTime(ProcessCpuSeconds() - cpuBefore);
    wallMs += osGetTime() - startMs;
    drawn += world.Display().framesDrawn;
  }
  const double transitions = static_cast<double>(state.iterations());
  state.counters["drawn"] = static_cast<double>(drawn) / transitions;
  state.counters["wall_ms"] = wallMs / transitions;
}
BENCHMARK(BM_WipeCpu)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("back_to_back")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  TransitionWorld world;
  gWorld = &world;
  if (!world.Ready()) std::fprintf(stderr, "the frame window could not be set up\n");
  // At the slowest speed the scroll lasts 700 ms and the cross-fade, which
  // takes a longer time of its own, 1200 ms: each against the display
  // alone for as long (a ratio near 1 is a transition that keeps its time).
  const int result = velmor::bench::RunWithRatios(
      argc, argv,
      {{"BM_FullTransition/code:4/iterations:3/real_time", "BM_RefreshesAlone/700/iterations:3/real_time"},
       {"BM_FullTransition/code:16/iterations:3/real_time", "BM_RefreshesAlone/1200/iterations:3/real_time"},
       // The wipe's processor time: the loop against its frames alone.
       {"BM_WipeCpu/back_to_back:0/iterations:3/manual_time", "BM_WipeCpu/back_to_back:1/iterations:3/manual_time"}});
  gWorld = nullptr;
  return result;
}
