// One raw frame decoded (RAWDCMP's row decoding) and drawn into a window-
// sized device bitmap of the emulated 16-bit display through DrawImage, at
// 320 x 240 and 608 x 392, from 16- and 32-bit frames, whole and in bands
// of 64 rows; against a memcpy of the destination's bytes (goal: at least
// 0.3 of its rate, a ratio of at most 3.3) and against SDL_ConvertPixels
// doing the same conversion (goal: at least 1.5 times its rate, a ratio of
// at most 0.67).
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/blit_paths.h"
#include "imaging/display_info.h"
#include "imaging/pixel_rows.h"
#include "raw_frames.h"
#include "ratio_reporter.h"
#include "win/gdi.h"

namespace {

using namespace movielib::imaging;

// Fills width * height * depth / 8 bytes with a fixed pattern, so every run and both sides of a
// comparison read identical input; at 16 bits each even-indexed byte also has its top bit cleared.
std::vector<std::uint8_t> Frame(int width, int height, int depth) {
  std::vector<std::uint8_t> frame(static_cast<std::size_t>(width) * height * depth / 8);
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
  if (depth == 16)
    for (std::size_t i = 0; i < frame.size(); i += 2) frame[i] &= 0x7F;
  return frame;
}

// A memory DC compatible with the screen, with a bitmap of the frame's size selected into it; the
// destructor puts the previous object back before deleting the bitmap, then frees the memory DC
// and releases the screen's DC.
struct Target {
  explicit Target(int width, int height) {
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, width, height);
    previous = SelectObject(memory, bitmap);
  }
  ~Target() {
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  HDC screen, memory;
  HBITMAP bitmap;
  HGDIOBJ previous;
};

// Arguments are width, height, depth and banded. Each band is decoded into the one-band buffer,
// then drawn with the viewport origin moved down by the band's first row so that it lands in its
// place in the bitmap.
void BM_DecodeDraw(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int depth = static_cast<int>(state.range(2));
  const bool banded = state.range(3) != 0;
  InitDisplay();
  const std::vector<std::uint8_t> sample = Frame(width, height, depth);
  const raw_component::RawFrameFormat format{raw_component::RawLayout::kMovie, depth, static_cast<std::uint32_t>(width),
                                             static_cast<std::uint32_t>(height)};
  const std::size_t rowBytes = raw_component::DecodedRowBytes(depth, static_cast<std::size_t>(width));
  // Banded, 392 rows make six bands of 64 and a last one of 8; 240 rows make three bands of 64 and
  // one of 48.
  const int bandRows = banded ? 64 : height;
  std::vector<std::uint8_t> image(rowBytes * static_cast<std::size_t>(bandRows));
  Target target(width, height);
  for (auto _ : state) {
    for (int row = 0; row < height; row += bandRows) {
      const int rows = std::min(bandRows, height - row);
      raw_component::DecodeRawRows(format, sample, static_cast<std::uint32_t>(row),
                                   static_cast<std::uint32_t>(row + rows), 0, static_cast<std::uint32_t>(width),
                                   image.data(), rowBytes);
      SetViewportOrgEx(target.memory, 0, row, nullptr);
      DrawImage(target.memory, image.data(), depth, width, rows, width, rows, {});
    }
    // Restores the origin so the next iteration's first band draws at row 0.
    SetViewportOrgEx(target.memory, 0, 0, nullptr);
    benchmark::ClobberMemory();
  }
  ReleaseDisplay();
}

void BM_MemcpyDestination(benchmark::State& state) {
  // Two bytes a pixel, as in the 16-bit destination: 320 * 240 * 2 = 153,600 bytes and 608 * 392 *
  // 2 = 476,672.
  const std::size_t bytes = static_cast<std::size_t>(state.range(0)) * state.range(1) * 2;
  std::vector<std::uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_SdlConvert(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int depth = static_cast<int>(state.range(2));
  const std::vector<std::uint8_t> source = Frame(width, height, depth);
  std::vector<std::uint8_t> dest(static_cast<std::size_t>(width) * height * 2);
  // The source pitch is width * depth / 8; the output is RGB555 at width * 2 bytes a row in both
  // cases, the same size BM_MemcpyDestination copies.
  const Uint32 format = depth == 16 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_BGRX8888;
  for (auto _ : state) {
    SDL_ConvertPixels(width, height, format, source.data(), width * depth / 8, SDL_PIXELFORMAT_RGB555, dest.data(),
                      width * 2);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
}

constexpr int kSizes[][2] = {{320, 240}, {608, 392}};

// Registers by hand so that the comparison names can be built to match the ones the library forms
// from the arguments, such as BM_DecodeDraw/608/392/16/1. Per size, the memcpy is registered once
// and the SDL conversion once per depth, each shared by both band settings: eight decode cases and
// sixteen comparisons in all.
void Register(std::vector<velmor::bench::Comparison>& comparisons) {
  for (const auto& size : kSizes) {
    const std::string wh = "/" + std::to_string(size[0]) + "/" + std::to_string(size[1]);
    benchmark::RegisterBenchmark("BM_MemcpyDestination", BM_MemcpyDestination)->Args({size[0], size[1]});
    for (int depth : {16, 32}) {
      benchmark::RegisterBenchmark("BM_SdlConvert", BM_SdlConvert)->Args({size[0], size[1], depth});
      for (int banded : {0, 1}) {
        benchmark::RegisterBenchmark("BM_DecodeDraw", BM_DecodeDraw)->Args({size[0], size[1], depth, banded});
        const std::string name = "BM_DecodeDraw" + wh + "/" + std::to_string(depth) + "/" + std::to_string(banded);
        comparisons.push_back({name, "BM_MemcpyDestination" + wh});
        comparisons.push_back({name, "BM_SdlConvert" + wh + "/" + std::to_string(depth)});
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Register must run first: it fills the comparisons and creates the benchmarks that
  // RunWithRatios then runs.
  std::vector<velmor::bench::Comparison> comparisons;
  Register(comparisons);
  return velmor::bench::RunWithRatios(argc, argv, comparisons);
}
