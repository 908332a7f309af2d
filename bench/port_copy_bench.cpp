// gfxCopyBits of a 608 x 392 16-bit offscreen port into a window port of
// the same size, with one clip rectangle and with fifty, against memcpy of
// the same bytes.
#include <cstdio>
#include <cstring>
#include <vector>

#include "gfx/gfx.h"
#include "os/os.h"
#include "platform/testing/display.h"
#include "ratio_reporter.h"
#include "session/engine_session.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

constexpr int kWidth = 608;
constexpr int kHeight = 392;
constexpr char kClassName[] = "VorlakPortCopyBench";

// The graphics manager on a 16-bit display, a page port and a window port.
class CopyWorld {
 public:
  // Any failed step leaves ready_ false. If the session fails, the 640 x 480 16-bit mode is
  // refused or gfxInit fails, the constructor returns at once; later steps fold their results into
  // ready_.
  CopyWorld() {
    if (!session_.failure().empty() || !platform::test_hooks::SetDisplayMode(640, 480, 16)) return;
    osSetMainWindow(gOsSystemInfo.hiddenWindow);
    GfxDisplayMode any{};
    any.Set(GfxDisplayMode::kAnySize, GfxDisplayMode::kAnySize, GfxDisplayMode::kAnyColors, 0);
    if (gfxInit(&any, 0) != 0) return;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    const Rect all{0, 0, kWidth, kHeight};
    page_ = gfxCreateMemoryPort(kWidth, kHeight, 16, nullptr);
    // The window port is made only when the window exists, and it covers the whole 608 x 392
    // window.
    screen_ = window_ != nullptr ? gfxCreateWindowPort(&all, window_, nullptr) : nullptr;
    // Short-circuiting means locks are tried only when both ports exist. Making screen_ the
    // current port is what lets ClipTo's gfxSetClip, which names no port, clip the window port.
    ready_ = page_ != nullptr && screen_ != nullptr && gfxLockPort(page_) == 0 && gfxLockPort(screen_) == 0 &&
             gfxSetPort(screen_) != kGfxPortFailed;
  }
  // Tears down in reverse: each port is unlocked before it is disposed, the ports go before their
  // window, and gfxTerm comes last; null checks allow a partly built world.
  ~CopyWorld() {
    if (screen_ != nullptr) {
      gfxUnlockPort(screen_);
      gfxDisposePort(screen_);
    }
    if (page_ != nullptr) {
      gfxUnlockPort(page_);
      gfxDisposePort(page_);
    }
    if (window_ != nullptr) DestroyWindow(window_);
    gfxTerm();
  }
  CopyWorld(const CopyWorld&) = delete;
  CopyWorld& operator=(const CopyWorld&) = delete;

  bool ready() const { return ready_; }
  GfxPort* page() const { return page_; }
  GfxPort* screen() const { return screen_; }

  // The window port's clip: one rectangle over all, or a grid of separate
  // rectangles covering most of it.
  bool ClipTo(int rectangles) {
    GfxRegion clip = rgnNew();
    if (clip == 0) return false;
    if (rectangles == 1) {
      const Rect all{0, 0, kWidth, kHeight};
      rgnSetRect(clip, &all);
    } else {
      // For 50: rows is 5, cellWidth 60, cellHeight 78. Column 9 starts at 540 and row 4 at 312,
      // so the grid spans 600 x 390 of the 608 x 392 window.
      constexpr int kColumns = 10;
      const int rows = rectangles / kColumns;
      const int cellWidth = kWidth / kColumns;
      const int cellHeight = kHeight / rows;
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
          // The -1 ends each cell one pixel short of the next cell's start, keeping the rectangles
          // separate.
          const Rect cell{static_cast<std::int16_t>(column * cellWidth), static_cast<std::int16_t>(row * cellHeight),
                          static_cast<std::int16_t>((column + 1) * cellWidth - 1),
                          static_cast<std::int16_t>((row + 1) * cellHeight - 1)};
          rgnUnionRect(clip, &cell);
        }
      }
    }
    const bool done = gfxSetClip(clip) == 0;
    rgnDispose(clip);
    return done;
  }

 private:
  vorlak::EngineSession session_;
  HWND window_ = nullptr;
  GfxPort* page_ = nullptr;
  GfxPort* screen_ = nullptr;
  bool ready_ = false;
};

CopyWorld* gWorld = nullptr;

void BM_MemcpyPage(benchmark::State& state) {
  // Two bytes per pixel, the same 476,672 bytes the 16-bit page copy moves.
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 2, 0x5A);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size()));
}
BENCHMARK(BM_MemcpyPage);

void BM_CopyBitsPage(benchmark::State& state) {
  // range(0) is the clip rectangle count (1 or 50). The clip is set once, before timing, and stays
  // on the window port for the whole run.
  if (!gWorld->ready() || !gWorld->ClipTo(static_cast<int>(state.range(0)))) {
    state.SkipWithError("the ports could not be set up");
    return;
  }
  const Rect all{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    // Copies the whole page port onto the window port with the same source and destination
    // rectangle; a nonzero answer ends the run as an error.
    if (gfxCopyBits(gWorld->screen(), gWorld->page(), &all, &all, kGfxModeCopy) != 0) {
      state.SkipWithError("gfxCopyBits failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight * 2);
}
BENCHMARK(BM_CopyBitsPage)->Arg(1)->Arg(50);

}  // namespace

int main(int argc, char** argv) {
  // One world serves every benchmark and outlives them all, since gWorld points at it until main
  // returns.
  CopyWorld world;
  gWorld = &world;
  // Ratios are time against memcpy's: the goal is at most 2 (half memcpy's
  // speed) with one clip rectangle.
  return velmor::bench::RunWithRatios(
      argc, argv, {{"BM_CopyBitsPage/1", "BM_MemcpyPage"}, {"BM_CopyBitsPage/50", "BM_MemcpyPage"}});
}
