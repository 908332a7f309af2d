// One frame of each transition family on 608 x 392 16-bit pages, against
// memcpy of the view: the goal is every frame under 1 ms, so a 60 Hz
// display never misses a step. The frame timed is the heaviest one: the
// whole view moved or blended at once. And one step of the stepped
// cross-fade over the 608 x 436 frame, the vector form against the plain
// one (goal: at least 4 times faster).
#include <cstring>
#include <memory>
#include <vector>

#include "dissolve/dissolve.h"
#include "effects/cross_fade_kernel.h"
#include "effects/pans.h"
#include "effects/scroll_aways.h"
#include "effects/scrolls.h"
#include "effects/wipes.h"
#include "gfx/gfx.h"
#include "os/os.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "session/engine_session.h"

namespace {

constexpr int kWidth = 608;
constexpr int kHeight = 392;
constexpr int kFrameHeight = 436;
constexpr Rect kView{0, 0, kWidth, kHeight};
constexpr std::uint16_t kDuration = 300;

// The graphics manager on a 16-bit display and two pages: the old picture
// (current, as the display has it while effects draw) and the new one.
class EffectsWorld {
 public:
  EffectsWorld() {
    if (!session_.failure().empty() || !platform::test_hooks::SetDisplayMode(640, 480, 16)) return;
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
    GfxDisplayMode any{};
    any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    if (gfxInit(&any, 0) != 0) return;
    old_ = gfxCreateMemoryPort(kWidth, kHeight, 16, nullptr);
    new_ = gfxCreateMemoryPort(kWidth, kHeight, 16, nullptr);
    ready_ = old_ != nullptr && new_ != nullptr && gfxLockPort(old_) == 0 && gfxLockPort(new_) == 0 &&
             gfxSetPort(old_) != kGfxPortFailed;
  }
  ~EffectsWorld() {
    for (GfxPort* port : {old_, new_}) {
      if (port == nullptr) continue;
      gfxUnlockPort(port);
      gfxDisposePort(port);
    }
    gfxTerm();
  }
  EffectsWorld(const EffectsWorld&) = delete;
  EffectsWorld& operator=(const EffectsWorld&) = delete;

  bool ready() const { return ready_; }
  GfxPort* oldPicture() const { return old_; }
  GfxPort* newPicture() const { return new_; }

 private:
  vorlak::EngineSession session_;
  GfxPort* old_ = nullptr;
  GfxPort* new_ = nullptr;
  bool ready_ = false;
};

EffectsWorld* gWorld = nullptr;

void BM_MemcpyView(benchmark::State& state) {
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 2, 0x5A);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyView);

// The frame that moves the whole view: from the start to the end at once.
template <class Effect>
void BM_DirectionalFrame(benchmark::State& state) {
  if (!gWorld->ready()) {
    state.SkipWithError("the pages could not be set up");
    return;
  }
  for (auto _ : state) {
    Effect effect;
    effect.Init(gWorld->newPicture(), gWorld->oldPicture(), nullptr, kView, kDuration);
    effect.Step(kDuration, 0);
  }
}
BENCHMARK_TEMPLATE(BM_DirectionalFrame, game::WipeRight);
BENCHMARK_TEMPLATE(BM_DirectionalFrame, game::ScrollLeft);
BENCHMARK_TEMPLATE(BM_DirectionalFrame, game::ScrollAwayDown);
BENCHMARK_TEMPLATE(BM_DirectionalFrame, game::PanUp);

// The dissolve's heaviest step: every pixel of the view blended by eighths
// (the slow pattern's first step).
void BM_DissolveStep(benchmark::State& state) {
  if (!gWorld->ready()) {
    state.SkipWithError("the pages could not be set up");
    return;
  }
  for (auto _ : state) {
    game::Dissolve dissolve(gWorld->newPicture(), gWorld->oldPicture(), game::kDissolveKeySlow, kView);
    dissolve.DissolveStep();
  }
}
BENCHMARK(BM_DissolveStep);

template <bool kVector>
void BM_CrossFadeStep(benchmark::State& state) {
  const std::size_t pixels = static_cast<std::size_t>(kWidth) * kFrameHeight;
  std::vector<std::uint16_t> oldPixels(pixels);
  std::vector<std::uint16_t> newPixels(pixels);
  std::vector<std::uint16_t> out(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    oldPixels[i] = static_cast<std::uint16_t>(i * 37 & 0x7FFF);
    newPixels[i] = static_cast<std::uint16_t>(i * 53 & 0x7FFF);
  }
  std::int32_t alpha = 255;
  for (auto _ : state) {
    for (int y = 0; y < kFrameHeight; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * kWidth;
      if (kVector) {
        game::CrossFadeRow(oldPixels.data() + row, newPixels.data() + row, out.data() + row, kWidth, alpha);
      } else {
        game::CrossFadeRowPlain(oldPixels.data() + row, newPixels.data() + row, out.data() + row, kWidth, alpha);
      }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    alpha = alpha > 32 ? alpha - 32 : 255;
  }
}
BENCHMARK_TEMPLATE(BM_CrossFadeStep, true)->Name("BM_CrossFadeStepVector");
BENCHMARK_TEMPLATE(BM_CrossFadeStep, false)->Name("BM_CrossFadeStepPlain");

}  // namespace

int main(int argc, char** argv) {
  EffectsWorld world;
  gWorld = &world;
  // Frames against memcpy of the view (about 0.05 ms here: a frame under
  // 1 ms is a ratio under about 20); the vector cross-fade against the
  // plain one (goal: a ratio of 0.25 or less).
  return velmor::bench::RunWithRatios(
      argc, argv,
      {{"BM_DirectionalFrame<game::WipeRight>", "BM_MemcpyView"},
       {"BM_DirectionalFrame<game::ScrollLeft>", "BM_MemcpyView"},
       {"BM_DirectionalFrame<game::ScrollAwayDown>", "BM_MemcpyView"},
       {"BM_DirectionalFrame<game::PanUp>", "BM_MemcpyView"},
       {"BM_DissolveStep", "BM_MemcpyView"},
       {"BM_CrossFadeStepVector", "BM_CrossFadeStepPlain"}});
}
