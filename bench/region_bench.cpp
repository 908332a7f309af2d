// Region union and difference with 1,000 rectangles, in the engine's
// regions and in the platform's Win32 regions, against marking the same
// rectangles pixel by pixel in a byte map of the screen.
#include <algorithm>
#include <random>
#include <vector>

#include "gfx/region/region.h"
#include "mem/mem.h"
#include "ratio_reporter.h"
#include "win/gdi.h"

namespace {

// The rectangles stay inside this 640 x 480 screen. Left edges fall in 0..576 and sides reach 64,
// so a right edge is at most 640. Top edges fall in 0..416, so a bottom edge is at most 480. That
// keeps MarkPixels inside the 307,200-byte map.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRectCount = 1000;

// The same scattered rectangles for every benchmark: a screen's worth of
// update areas, 4 to 64 pixels on a side.
const std::vector<Rect>& Rects() {
  // Built once, on the first call, from a fixed seed, so every benchmark and every run works on
  // the same 1,000 rectangles.
  static const std::vector<Rect> rects = [] {
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> x(0, kWidth - 64), y(0, kHeight - 64), side(4, 64);
    std::vector<Rect> list(kRectCount);
    for (Rect& r : list) {
      const int left = x(random), top = y(random);
      // Every coordinate is at most 640, so it fits the 16-bit fields.
      r = Rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
               static_cast<std::int16_t>(left + side(random)), static_cast<std::int16_t>(top + side(random))};
    }
    return list;
  }();
  return rects;
}

// The full screen that both difference benchmarks start from before removing the rectangles.
constexpr Rect kScreen{0, 0, kWidth, kHeight};

// ---- Baseline: a byte per pixel ------------------------------------------
void MarkPixels(std::vector<std::uint8_t>& map, const Rect& r, std::uint8_t value) {
  // Rows and columns are half-open: top..bottom-1 and left..right-1. Row 10 starting at left 5
  // begins at byte 10 * 640 + 5 = 6405.
  for (int row = r.top; row < r.bottom; ++row) {
    std::fill(map.begin() + row * kWidth + r.left, map.begin() + row * kWidth + r.right, value);
  }
}

void BM_PixelMapUnion(benchmark::State& state) {
  std::vector<std::uint8_t> map(kWidth * kHeight);
  for (auto _ : state) {
    // Cleared on every pass, so each union starts from an empty screen, as the region benchmarks
    // start from an empty region.
    std::fill(map.begin(), map.end(), 0);
    for (const Rect& r : Rects()) MarkPixels(map, r, 1);
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_PixelMapUnion);

void BM_PixelMapDifference(benchmark::State& state) {
  std::vector<std::uint8_t> map(kWidth * kHeight);
  for (auto _ : state) {
    std::fill(map.begin(), map.end(), 1);
    for (const Rect& r : Rects()) MarkPixels(map, r, 0);
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_PixelMapDifference);

// ---- Engine regions --------------------------------------------------------
class EngineRegion {
 public:
  // memInit must return 0 before a region is made. started_ is declared before region_, so it is
  // set first and region_'s initializer can read it.
  EngineRegion() : started_(memInit(800, 0) == 0), region_(started_ ? rgnNew() : 0) {}
  ~EngineRegion() {
    // The region is disposed before memTerm, in the reverse order of creation.
    if (region_ != 0) rgnDispose(region_);
    if (started_) memTerm();
  }
  GfxRegion get() const { return region_; }

 private:
  bool started_;
  GfxRegion region_;
};

void BM_EngineUnionList(benchmark::State& state) {
  EngineRegion region;
  for (auto _ : state) {
    rgnSetEmpty(region.get());
    // The whole list goes in one call; a nonzero result marks the run as failed.
    if (rgnUnionRects(region.get(), kRectCount, Rects().data()) != 0) state.SkipWithError("union failed");
  }
}
BENCHMARK(BM_EngineUnionList);

void BM_EngineUnionOneByOne(benchmark::State& state) {
  EngineRegion region;
  for (auto _ : state) {
    rgnSetEmpty(region.get());
    for (const Rect& r : Rects()) rgnUnionRect(region.get(), &r);
  }
}
// The reporter converts each run's time unit to nanoseconds, so a millisecond unit here still
// compares correctly with the baseline.
BENCHMARK(BM_EngineUnionOneByOne)->Unit(benchmark::kMillisecond);

void BM_EngineDifferenceList(benchmark::State& state) {
  EngineRegion region;
  for (auto _ : state) {
    // Reset to the full screen on each pass, matching the all-ones map of the pixel baseline.
    rgnSetRect(region.get(), &kScreen);
    if (rgnDiffRects(region.get(), kRectCount, Rects().data()) != 0) state.SkipWithError("difference failed");
  }
}
BENCHMARK(BM_EngineDifferenceList);

// ---- Win32 regions ---------------------------------------------------------
void BM_GdiUnionOneByOne(benchmark::State& state) {
  // Both regions are made once, outside the timing. Each rectangle reuses one piece region through
  // SetRectRgn.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  for (auto _ : state) {
    SetRectRgn(region, 0, 0, 0, 0);
    for (const Rect& r : Rects()) {
      SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
      // The destination is also the first source, so the union grows the region in place.
      CombineRgn(region, region, piece, RGN_OR);
    }
  }
  DeleteObject(piece);
  DeleteObject(region);
}
BENCHMARK(BM_GdiUnionOneByOne)->Unit(benchmark::kMillisecond);

void BM_GdiDifferenceOneByOne(benchmark::State& state) {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  HRGN piece = CreateRectRgn(0, 0, 0, 0);
  for (auto _ : state) {
    SetRectRgn(region, 0, 0, kWidth, kHeight);
    for (const Rect& r : Rects()) {
      SetRectRgn(piece, r.left, r.top, r.right, r.bottom);
      CombineRgn(region, region, piece, RGN_DIFF);
    }
  }
  DeleteObject(piece);
  DeleteObject(region);
}
BENCHMARK(BM_GdiDifferenceOneByOne)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Each pair names a routine and its baseline. The names carry no arguments, so they match the
  // registered names as they stand.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_EngineUnionList", "BM_PixelMapUnion"},
                                       {"BM_EngineUnionOneByOne", "BM_PixelMapUnion"},
                                       {"BM_GdiUnionOneByOne", "BM_PixelMapUnion"},
                                       {"BM_EngineDifferenceList", "BM_PixelMapDifference"},
                                       {"BM_GdiDifferenceOneByOne", "BM_PixelMapDifference"}});
}
