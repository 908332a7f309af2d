// What presenting a window costs the layer, each against the way it was
// done before in the same run:
// - a 640 x 480 surface at 8, 16 and 32 bits turned into the desktop's
//   0x00RRGGBB frame a row at a time, against a pixel at a time through
//   the surface's own value and colour calls;
// - a scroll of a 608 x 392 picture by 16 pixels within one bitmap moved in
//   place, against a copy of the whole bitmap followed by the move from
//   that copy.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/xrgb.h"
#include "ratio_reporter.h"
#include "win/gdi.h"

namespace {

using platform::gdi::Surface;

constexpr int kFrameWidth = 640;
constexpr int kFrameHeight = 480;

Surface PresentBenchSurface(int bits) {
  Surface surface = platform::gdi::MakeSurface(kFrameWidth, kFrameHeight, bits, 4);
  surface.bottomUp = true;
  if (bits == 16) platform::gdi::SetRgbMasks(surface, 0xF800, 0x07E0, 0x001F);
  if (bits <= 8) {
    for (int i = 0; i < 256; ++i) {
      surface.colours.push_back(RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0});
    }
  }
  std::uint32_t seed = 12345;
  for (int y = 0; y < surface.height; ++y) {
    for (int x = 0; x < surface.width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      surface.Put(x, y, (seed >> 8) & surface.RawMask());
    }
  }
  return surface;
}

// The baseline: every pixel read and coloured on its own, indexed formats
// through a table of their colours.
void PaintOnePixelAtATime(const Surface& surface, std::uint32_t* frame) {
  std::vector<std::uint32_t> lookup;
  if (surface.bitsPerPixel <= 8) {
    lookup.resize(std::size_t{1} << surface.bitsPerPixel);
    for (std::uint32_t raw = 0; raw < lookup.size(); ++raw) {
      lookup[raw] = platform::gdi::ToXrgb(surface.RawToRgb(raw));
    }
  }
  for (int y = 0; y < surface.height; ++y) {
    std::uint32_t* out = frame + static_cast<std::size_t>(y) * kFrameWidth;
    for (int x = 0; x < surface.width; ++x) {
      const std::uint32_t raw = surface.Get(x, y);
      out[x] = lookup.empty() ? platform::gdi::ToXrgb(surface.RawToRgb(raw)) : lookup[raw & (lookup.size() - 1)];
    }
  }
}

void BM_PaintXrgbRows(benchmark::State& state) {
  const Surface surface = PresentBenchSurface(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  for (auto _ : state) {
    platform::gdi::PaintXrgb(surface, POINT{0, 0}, RECT{0, 0, kFrameWidth, kFrameHeight}, frame.data(), kFrameWidth);
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PaintXrgbRows)->Arg(8)->Arg(16)->Arg(32);

void BM_PaintXrgbPerPixel(benchmark::State& state) {
  const Surface surface = PresentBenchSurface(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  for (auto _ : state) {
    PaintOnePixelAtATime(surface, frame.data());
    benchmark::DoNotOptimize(frame.data());
  }
}
BENCHMARK(BM_PaintXrgbPerPixel)->Arg(8)->Arg(16)->Arg(32);

constexpr int kPictureWidth = 608;
constexpr int kPictureHeight = 392;
constexpr int kScrollStep = 16;

// A 16-bit DIB section selected into a memory DC.
class PresentBenchBitmap {
 public:
  PresentBenchBitmap() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPictureWidth;
    info.bmiHeader.biHeight = kPictureHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
    previous_ = SelectObject(dc_, bitmap_);
  }
  ~PresentBenchBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  PresentBenchBitmap(const PresentBenchBitmap&) = delete;
  PresentBenchBitmap& operator=(const PresentBenchBitmap&) = delete;

  bool ready() const { return bits_ != nullptr; }
  HDC dc() const { return dc_; }
  void* bits() const { return bits_; }
  static constexpr std::size_t kBytes = std::size_t{kPictureWidth} * 2 * kPictureHeight;

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  void* bits_ = nullptr;
};

void BM_ScrollInPlace(benchmark::State& state) {
  PresentBenchBitmap picture;
  if (!picture.ready()) {
    state.SkipWithError("no bitmap");
    return;
  }
  const RECT area{0, 0, kPictureWidth - kScrollStep, kPictureHeight};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScrollDC(picture.dc(), kScrollStep, 0, &area, nullptr, nullptr, nullptr));
  }
}
BENCHMARK(BM_ScrollInPlace);

// The baseline: the whole bitmap copied aside, then the area moved from the
// copy.
void BM_ScrollFromWholeCopy(benchmark::State& state) {
  PresentBenchBitmap picture;
  PresentBenchBitmap aside;
  if (!picture.ready() || !aside.ready()) {
    state.SkipWithError("no bitmap");
    return;
  }
  for (auto _ : state) {
    std::memcpy(aside.bits(), picture.bits(), PresentBenchBitmap::kBytes);
    benchmark::DoNotOptimize(BitBlt(picture.dc(), kScrollStep, 0, kPictureWidth - kScrollStep, kPictureHeight,
                                    aside.dc(), 0, 0, SRCCOPY));
  }
}
BENCHMARK(BM_ScrollFromWholeCopy);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_PaintXrgbRows/8", "BM_PaintXrgbPerPixel/8"},
                                       {"BM_PaintXrgbRows/16", "BM_PaintXrgbPerPixel/16"},
                                       {"BM_PaintXrgbRows/32", "BM_PaintXrgbPerPixel/32"},
                                       {"BM_ScrollInPlace", "BM_ScrollFromWholeCopy"}});
}
