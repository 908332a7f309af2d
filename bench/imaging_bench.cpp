// A 608 x 392 band converted by the movie library's blitters (5-5-5 and
// 8-bit indexed to 32 bits, 5-5-5 to 5-6-5) against SDL_ConvertPixels of the
// same conversion, and Stretch16 doubling 320 x 240 against SDL_SoftStretch.
// SDL_ConvertPixels refuses indexed sources, so the 8-bit baseline is SDL's
// own blit of an 8-bit surface with the same palette, the routine that
// conversion would reach. Each pair converts the same pixels; the ratio of
// their times is printed at the end (below 1: faster than SDL). The row
// kernels alone, in both their forms, follow.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "imaging/blit_kernels.h"
#include "imaging/blitters.h"
#include "imaging/pixel_lookup.h"
#include "imaging/stretch.h"
#include "ratio_reporter.h"

namespace {

using namespace movielib::imaging;

constexpr int kWidth = 608;
constexpr int kHeight = 392;
constexpr std::int64_t kPixels = std::int64_t{kWidth} * kHeight;

std::vector<std::uint8_t> RandomBytes(std::size_t n) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> bytes(n);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

std::vector<std::uint32_t> RandomTable() {
  std::mt19937 random(5);
  std::vector<std::uint32_t> table(256);
  for (std::uint32_t& entry : table) entry = static_cast<std::uint32_t>(random()) & 0x00FFFFFFu;
  return table;
}

void Finish(benchmark::State& state, const void* out) {
  benchmark::DoNotOptimize(out);
  benchmark::ClobberMemory();
  (void)state;
}

void BM_Blit555To32(benchmark::State& state) {
  const auto source = RandomBytes(kPixels * 2);
  std::vector<std::uint8_t> dest(kPixels * 4);
  const DisplayMode mode = DisplayMode::kBgrx32;  // bytes blue, green, red, x: SDL's ARGB8888
  const BlitTables tables{{}, PixelLookupForMode(mode), mode};
  const BlitBand band = StandardBand(source.data(), 16, dest.data(), mode, kWidth, kHeight);
  for (auto _ : state) {
    Blit32From16(band, tables);
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Blit555To32);

void BM_SdlConvert555To32(benchmark::State& state) {
  const auto source = RandomBytes(kPixels * 2);
  std::vector<std::uint8_t> dest(kPixels * 4);
  for (auto _ : state) {
    if (SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB555, source.data(), kWidth * 2, SDL_PIXELFORMAT_ARGB8888,
                          dest.data(), kWidth * 4) != 0) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_SdlConvert555To32);

void BM_Blit8To32(benchmark::State& state) {
  const auto source = RandomBytes(kPixels);
  std::vector<std::uint8_t> dest(kPixels * 4);
  const auto table = RandomTable();
  const std::span<const std::uint8_t> translation(reinterpret_cast<const std::uint8_t*>(table.data()), 1024);
  const BlitTables tables{translation, nullptr, DisplayMode::kBgrx32};
  const BlitBand band = StandardBand(source.data(), 8, dest.data(), DisplayMode::kBgrx32, kWidth, kHeight);
  for (auto _ : state) {
    Blit32From8(band, tables);
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Blit8To32);

void BM_SdlBlit8To32(benchmark::State& state) {
  auto source = RandomBytes(kPixels);
  std::vector<std::uint8_t> dest(kPixels * 4);
  const auto table = RandomTable();
  SDL_Surface* from =
      SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kWidth, kHeight, 8, kWidth, SDL_PIXELFORMAT_INDEX8);
  SDL_Surface* to =
      SDL_CreateRGBSurfaceWithFormatFrom(dest.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_ARGB8888);
  if (from == nullptr || to == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<Uint8>(table[i] >> 16), static_cast<Uint8>(table[i] >> 8), static_cast<Uint8>(table[i]),
                  255};
  }
  SDL_SetPaletteColors(from->format->palette, colours, 0, 256);
  for (auto _ : state) {
    if (SDL_BlitSurface(from, nullptr, to, nullptr) != 0) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    Finish(state, dest.data());
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_SdlBlit8To32);

void BM_Blit555To565(benchmark::State& state) {
  const auto source = RandomBytes(kPixels * 2);
  std::vector<std::uint8_t> dest(kPixels * 2);
  const BlitTables tables{{}, PixelLookupForMode(DisplayMode::k565), DisplayMode::k565};
  const BlitBand band = StandardBand(source.data(), 16, dest.data(), DisplayMode::k565, kWidth, kHeight);
  for (auto _ : state) {
    Blit16From16(band, tables);
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_Blit555To565);

void BM_SdlConvert555To565(benchmark::State& state) {
  const auto source = RandomBytes(kPixels * 2);
  std::vector<std::uint8_t> dest(kPixels * 2);
  for (auto _ : state) {
    if (SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_RGB555, source.data(), kWidth * 2, SDL_PIXELFORMAT_RGB565,
                          dest.data(), kWidth * 2) != 0) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_SdlConvert555To565);

constexpr int kStretchWidth = 320;
constexpr int kStretchHeight = 240;

void BM_Stretch16Double(benchmark::State& state) {
  const auto source = RandomBytes(kStretchWidth * kStretchHeight * 2);
  std::vector<std::uint8_t> dest(4 * kStretchWidth * kStretchHeight * 2);
  for (auto _ : state) {
    Stretch16(source.data(), kStretchWidth, kStretchHeight, dest.data(), 2 * kStretchWidth, 2 * kStretchHeight, 0,
              2 * kStretchHeight);
    Finish(state, dest.data());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kStretchWidth * kStretchHeight);
}
BENCHMARK(BM_Stretch16Double);

void BM_SdlSoftStretchDouble(benchmark::State& state) {
  auto source = RandomBytes(kStretchWidth * kStretchHeight * 2);
  std::vector<std::uint8_t> dest(4 * kStretchWidth * kStretchHeight * 2);
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kStretchWidth, kStretchHeight, 16,
                                                         kStretchWidth * 2, SDL_PIXELFORMAT_RGB555);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(dest.data(), 2 * kStretchWidth, 2 * kStretchHeight, 16,
                                                       4 * kStretchWidth, SDL_PIXELFORMAT_RGB555);
  if (from == nullptr || to == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  for (auto _ : state) {
    if (SDL_SoftStretch(from, nullptr, to, nullptr) != 0) {
      state.SkipWithError(SDL_GetError());
      break;
    }
    Finish(state, dest.data());
  }
  SDL_FreeSurface(from);
  SDL_FreeSurface(to);
  state.SetItemsProcessed(state.iterations() * 4 * kStretchWidth * kStretchHeight);
}
BENCHMARK(BM_SdlSoftStretchDouble);

// The row kernels alone over one 608-pixel row: 0 plain, 1 the form chosen
// at load.
const BlitKernels& KernelsOf(const benchmark::State& state) {
  return state.range(0) == 0 ? PlainBlitKernels() : ActiveBlitKernels();
}

void BM_KernelIndex8To32(benchmark::State& state) {
  const auto source = RandomBytes(kWidth);
  std::vector<std::uint8_t> dest(kWidth * 4);
  const auto table = RandomTable();
  const BlitKernels& kernels = KernelsOf(state);
  const BlitBand band{source.data(), kWidth, dest.data(), kWidth * 4, kWidth, 1};
  for (auto _ : state) {
    kernels.index8To32(band, table.data());
    Finish(state, dest.data());
  }
  state.SetLabel(kernels.name);
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_KernelIndex8To32)->Arg(0)->Arg(1);

void BM_KernelRgb555To32(benchmark::State& state) {
  const auto source = RandomBytes(kWidth * 2);
  std::vector<std::uint8_t> dest(kWidth * 4);
  const BlitKernels& kernels = KernelsOf(state);
  for (auto _ : state) {
    kernels.rgb555To32(source.data(), dest.data(), kWidth, *PixelLookupForMode(DisplayMode::kBgrx32),
                       DisplayMode::kBgrx32);
    Finish(state, dest.data());
  }
  state.SetLabel(kernels.name);
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_KernelRgb555To32)->Arg(0)->Arg(1);

void BM_KernelRgb555To565(benchmark::State& state) {
  const auto source = RandomBytes(kWidth * 2);
  std::vector<std::uint8_t> dest(kWidth * 2);
  const BlitKernels& kernels = KernelsOf(state);
  for (auto _ : state) {
    kernels.rgb555To565(source.data(), dest.data(), kWidth, *PixelLookupForMode(DisplayMode::k565), DisplayMode::k565);
    Finish(state, dest.data());
  }
  state.SetLabel(kernels.name);
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_KernelRgb555To565)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  std::printf("blit kernels chosen at load: %s\n", ActiveBlitKernels().name);
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_Blit555To32", "BM_SdlConvert555To32"},
                                       {"BM_Blit8To32", "BM_SdlBlit8To32"},
                                       {"BM_Blit555To565", "BM_SdlConvert555To565"},
                                       {"BM_Stretch16Double", "BM_SdlSoftStretchDouble"}});
}
