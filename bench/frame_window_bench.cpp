// The frame window's costs, each against its baseline in the same run:
// - one pass of the run loop with nothing to do (a Null Event) against a
//   bare SDL_PollEvent that finds nothing;
// - a full redraw of a 608 x 436 page at 16 bits (its background drawn into
//   the page port, the page copied to the window port) against memcpy of
//   the frame's bytes.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/application.h"
#include "controllers/main_controller.h"
#include "gfx/gfx.h"
#include "pages/page.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "window/window.h"

namespace {

constexpr std::int16_t kWidth = 608;
constexpr std::int16_t kHeight = 436;

// A picture the size of the page, copied in as a card's background is.
class Background : public TWindowItem {
 public:
  Background(TEntity* parent, GfxPort* picture) : TWindowItem(parent, 1), picture_(picture) {
    const Rect all{0, 0, kWidth, kHeight};
    SetBounds(&all);
  }
  std::int16_t Draw(GfxPort* port, const Rect* rect) override {
    if (TWindowItem::Draw(port, rect) != 0) return 1;
    gfxCopyBits(port, picture_, &bounds_, &bounds_, kGfxModeCopy);
    return 0;
  }

 private:
  GfxPort* picture_;
};

class WindowController : public TMController {
 public:
  using TMController::Init;
  std::int16_t Init(std::int32_t id) override {
    if (TMController::Init(id) != 0) return 1;
    return TApplication::Get()->MakeWindow(0, 0, 1, 1, 1) == nullptr ? 1 : 0;
  }
};

// The program as far as its frame window, with one page on it.
class ProgramWorld {
 public:
  ProgramWorld() {
    platform::test_hooks::SetDisplayMode(640, 480, 16);
    if (ProgramEngineManagers().StartCore("bench") != 0) return;
    application_ = new TApplication;
    controller_ = new WindowController;
    gController = controller_;
    application_->SetGeometry(kWidth, kHeight, 65536, 1, 1);
    if (application_->Init() != 0 || controller_->Init(0) != 0) return;
    window_ = application_->GetMainWindow();
    const Rect all{0, 0, kWidth, kHeight};
    page_ = new TPage(window_, nullptr);
    if (page_->Init(window_, &all, 16) != 0) return;
    picture_ = gfxCreateMemoryPort(kWidth, kHeight, 16, nullptr);
    if (picture_ == nullptr || gfxLockPort(picture_) != 0) return;
    auto* background = new Background(page_, picture_);
    background->SetPage(page_, 1);
    // Let the window settle: its first paint and activation.
    while (application_->RunPass() != 0 && ++settled_ < 50) {
    }
    ready_ = true;
  }
  ~ProgramWorld() {
    delete controller_;
    gController = nullptr;
    if (picture_ != nullptr) {
      gfxUnlockPort(picture_);
      gfxDisposePort(picture_);
    }
    delete application_;
    ExitVORLAK();
  }
  ProgramWorld(const ProgramWorld&) = delete;
  ProgramWorld& operator=(const ProgramWorld&) = delete;

  bool ready() const { return ready_; }
  TApplication* application() const { return application_; }
  TWindow* window() const { return window_; }

 private:
  TApplication* application_ = nullptr;
  WindowController* controller_ = nullptr;
  TWindow* window_ = nullptr;
  TPage* page_ = nullptr;
  GfxPort* picture_ = nullptr;
  int settled_ = 0;
  bool ready_ = false;
};

ProgramWorld& World() {
  static ProgramWorld world;
  return world;
}

void BM_RunLoopIdlePass(benchmark::State& state) {
  if (!World().ready()) {
    state.SkipWithError("the program did not start");
    return;
  }
  TApplication* application = World().application();
  for (auto _ : state) benchmark::DoNotOptimize(application->RunPass());
}
BENCHMARK(BM_RunLoopIdlePass);

void BM_SdlPollEmpty(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    state.SkipWithError("SDL events did not start");
    return;
  }
  SDL_Event event;
  for (auto _ : state) benchmark::DoNotOptimize(SDL_PollEvent(&event));
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(BM_SdlPollEmpty);

void BM_PageRedraw(benchmark::State& state) {
  if (!World().ready()) {
    state.SkipWithError("the program did not start");
    return;
  }
  TWindow* window = World().window();
  for (auto _ : state) window->InvalidateRect(nullptr, 2);
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}
BENCHMARK(BM_PageRedraw)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const std::size_t bytes = static_cast<std::size_t>(kWidth) * kHeight * 2;
  std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VELMOR_HEADLESS", "1", 0);
  return velmor::bench::RunWithRatios(
      argc, argv, {{"BM_RunLoopIdlePass", "BM_SdlPollEmpty"}, {"BM_PageRedraw", "BM_MemcpyFrame"}});
}
