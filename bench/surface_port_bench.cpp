// gfxCopyBits of a 608 x 392 image between two offscreen (surface) ports of
// the same depth, 8, 16 and 24 bits, against memcpy of the same bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "os/os.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "session/engine_session.h"

namespace {

constexpr int kWidth = 608;
constexpr int kHeight = 392;

// Bytes of one image with no row padding counted, e.g. at 16 bits 608 * 392 * 2 = 476,672 and at
// 24 bits 608 * 392 * 3 = 715,008; both benchmarks report this same count per copy.
std::size_t ImageBytes(int depth) {
  return static_cast<std::size_t>(kWidth) * kHeight * static_cast<std::size_t>(depth / 8);
}

// The graphics manager on a 16-bit display, with two locked ports of each
// depth.
class SurfaceWorld {
 public:
  // Each step depends on the one before. A session failure or a refused display mode returns
  // before gfxInit, and a failed gfxInit returns before any port is created, so ready() stays
  // false in each case.
  SurfaceWorld() {
    if (!session_.failure().empty() || !platform::test_hooks::SetDisplayMode(640, 480, 16)) return;
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
    GfxDisplayMode any{};
    any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    if (gfxInit(&any, 0) != 0) return;
    ready_ = true;
    // i = 0, 1, 2 gives depths 8, 16 and 24; in each pair the first port is the source and the
    // second the destination. After one failure the loop still creates the remaining ports, but
    // the short-circuit skips locking them.
    for (int i = 0; i < 3; ++i) {
      const auto depth = static_cast<std::int16_t>(8 * (i + 1));
      for (GfxPort*& port : ports_[i]) {
        port = gfxCreateMemoryPort(kWidth, kHeight, depth, nullptr);
        ready_ = ready_ && port != nullptr && gfxLockPort(port) == 0;
      }
    }
  }
  ~SurfaceWorld() {
    // The current port is cleared before any port is disposed, and gfxTerm comes only after every
    // created port is released.
    gfxSetPort(nullptr);
    for (auto& pair : ports_) {
      for (GfxPort* port : pair) {
        if (port == nullptr) continue;
        gfxUnlockPort(port);
        gfxDisposePort(port);
      }
    }
    gfxTerm();
  }
  SurfaceWorld(const SurfaceWorld&) = delete;
  SurfaceWorld& operator=(const SurfaceWorld&) = delete;

  bool ready() const { return ready_; }
  // depth 8, 16 or 24: the source and the destination of that depth.
  GfxPort* source(int depth) const { return ports_[depth / 8 - 1][0]; }
  // depth / 8 - 1 maps 8, 16 and 24 to rows 0, 1 and 2; any other depth indexes outside ports_.
  GfxPort* destination(int depth) const { return ports_[depth / 8 - 1][1]; }

 private:
  vorlak::EngineSession session_;
  GfxPort* ports_[3][2] = {};
  bool ready_ = false;
};

SurfaceWorld* gWorld = nullptr;

void BM_Memcpy(benchmark::State& state) {
  const std::size_t bytes = ImageBytes(static_cast<int>(state.range(0)));
  std::vector<std::uint8_t> from(bytes, 0x5A);
  std::vector<std::uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Memcpy)->Arg(8)->Arg(16)->Arg(24);

void BM_SurfaceCopy(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  if (!gWorld->ready()) {
    state.SkipWithError("the ports could not be set up");
    return;
  }
  const Rect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (gfxCopyBits(gWorld->destination(depth), gWorld->source(depth), &all, &all, kGfxModeCopy) != 0) {
      state.SkipWithError("gfxCopyBits failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ImageBytes(depth)));
}
BENCHMARK(BM_SurfaceCopy)->Arg(8)->Arg(16)->Arg(24);

}  // namespace

int main(int argc, char** argv) {
  // The world lives on main's stack, so its ports stay locked through every benchmark and are
  // released only after RunWithRatios returns; gWorld must be set before the benchmarks run.
  SurfaceWorld world;
  gWorld = &world;
  // 8 and 16 bits copy rows straight between the surfaces; 24 bits go
  // through GDI.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_SurfaceCopy/8", "BM_Memcpy/8"},
                                       {"BM_SurfaceCopy/16", "BM_Memcpy/16"},
                                       {"BM_SurfaceCopy/24", "BM_Memcpy/24"}});
}
