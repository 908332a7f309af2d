// A 608 x 392 band converted by every blitter of the direct-colour family
// against SDL's conversion of the same pixels (SDL_ConvertPixels; for
// indexed sources, which it refuses, SDL's blit of an indexed surface with
// the same colours), and Stretch16 doubling 320 x 240 against
// SDL_SoftStretch. Each pair converts the same pixels; the ratio of their
// times is printed at the end (below 1: faster than SDL). The row kernels
// alone, in both their forms, follow.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/blit_kernels.h"
#include "imaging/blitters.h"
#include "imaging/colour_maps.h"
#include "imaging/colour_table.h"
#include "imaging/colour_table_test_support.h"
#include "imaging/imaging_services.h"
#include "imaging/pixel_lookup.h"
#include "imaging/pixel_rows.h"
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

// One blitter of the direct-colour family against SDL's conversion of the
// same pixels: SDL_ConvertPixels for direct sources, SDL_BlitSurface of an
// indexed surface with the same colours for indexed ones. Where SDL has no
// such conversion the nearest it has of as many pixels stands in: it has
// no 2-bit surfaces and blits 4-bit ones to 32 bits only, so 2-bit sources
// are measured against its 4-bit blit on 32-bit screens and 2- and 4-bit
// sources against its 8-bit blit on the others; nor has it byte-swapped
// 5-6-5, so mode 12 is measured against its plain 5-6-5.
struct BlitCase {
  const char* routine;
  Blitter blitter;
  DisplayMode mode;
  int depth;
  Uint32 sdlSource;
  Uint32 sdlDest;
};

// Screen formats as SDL names them: the same bytes in memory.
constexpr Uint32 kSdl555 = SDL_PIXELFORMAT_RGB555;
constexpr Uint32 kSdl565 = SDL_PIXELFORMAT_RGB565;
constexpr Uint32 kSdlRgb24 = SDL_PIXELFORMAT_RGB24;      // mode 9: red, green, blue
constexpr Uint32 kSdlBgr24 = SDL_PIXELFORMAT_BGR24;      // mode 11: blue, green, red
constexpr Uint32 kSdlBgrx32 = SDL_PIXELFORMAT_XRGB8888;  // mode 16: blue, green, red, x
constexpr Uint32 kSdlXrgb32 = SDL_PIXELFORMAT_BGRX8888;  // x, red, green, blue: 32-bit sources
constexpr Uint32 kSdlIndex1 = SDL_PIXELFORMAT_INDEX1MSB;
constexpr Uint32 kSdlIndex4 = SDL_PIXELFORMAT_INDEX4MSB;
constexpr Uint32 kSdlIndex8 = SDL_PIXELFORMAT_INDEX8;

const BlitCase kBlitCases[] = {
    {"Blit555From1", Blit555From1, DisplayMode::k555, 1, kSdlIndex1, kSdl555},
    {"Blit555From16", Blit555From16, DisplayMode::k555, 16, kSdl555, kSdl555},
    {"Blit555From24", Blit555From24, DisplayMode::k555, 24, kSdlRgb24, kSdl555},
    {"Blit555From32", Blit555From32, DisplayMode::k555, 32, kSdlXrgb32, kSdl555},
    {"Blit16From1", Blit16From1, DisplayMode::k565, 1, kSdlIndex1, kSdl565},
    {"Blit16From2", Blit16From2, DisplayMode::k565, 2, kSdlIndex8, kSdl565},
    {"Blit16From4", Blit16From4, DisplayMode::k565, 4, kSdlIndex8, kSdl565},
    {"Blit16From8", Blit16From8, DisplayMode::k565, 8, kSdlIndex8, kSdl565},
    {"Blit16From16", Blit16From16, DisplayMode::k565, 16, kSdl555, kSdl565},
    {"Blit565From24", Blit565From24, DisplayMode::k565, 24, kSdlRgb24, kSdl565},
    {"Blit565From32", Blit565From32, DisplayMode::k565, 32, kSdlXrgb32, kSdl565},
    {"Blit565SwappedFrom24", Blit565SwappedFrom24, DisplayMode::k565Swapped, 24, kSdlRgb24, kSdl565},
    {"Blit565SwappedFrom32", Blit565SwappedFrom32, DisplayMode::k565Swapped, 32, kSdlXrgb32, kSdl565},
    {"Blit24From1", Blit24From1, DisplayMode::kRgb24, 1, kSdlIndex1, kSdlRgb24},
    {"Blit24From2", Blit24From2, DisplayMode::kRgb24, 2, kSdlIndex8, kSdlRgb24},
    {"Blit24From4", Blit24From4, DisplayMode::kRgb24, 4, kSdlIndex8, kSdlRgb24},
    {"Blit24From8", Blit24From8, DisplayMode::kRgb24, 8, kSdlIndex8, kSdlRgb24},
    {"BlitRGB24From16", BlitRGB24From16, DisplayMode::kRgb24, 16, kSdl555, kSdlRgb24},
    {"BlitRGB24From24", BlitRGB24From24, DisplayMode::kRgb24, 24, kSdlRgb24, kSdlRgb24},
    {"BlitRGB24From32", BlitRGB24From32, DisplayMode::kRgb24, 32, kSdlXrgb32, kSdlRgb24},
    {"BlitBGR24From16", BlitBGR24From16, DisplayMode::kBgr24, 16, kSdl555, kSdlBgr24},
    {"BlitBGR24From24", BlitBGR24From24, DisplayMode::kBgr24, 24, kSdlRgb24, kSdlBgr24},
    {"BlitBGR24From32", BlitBGR24From32, DisplayMode::kBgr24, 32, kSdlXrgb32, kSdlBgr24},
    {"Blit32From1", Blit32From1, DisplayMode::kBgrx32, 1, kSdlIndex1, kSdlBgrx32},
    {"Blit32From2", Blit32From2, DisplayMode::kBgrx32, 2, kSdlIndex4, kSdlBgrx32},
    {"Blit32From4", Blit32From4, DisplayMode::kBgrx32, 4, kSdlIndex4, kSdlBgrx32},
    {"Blit32From8", Blit32From8, DisplayMode::kBgrx32, 8, kSdlIndex8, kSdlBgrx32},
    {"Blit32From16", Blit32From16, DisplayMode::kBgrx32, 16, kSdl555, kSdlBgrx32},
    {"Blit32From24", Blit32From24, DisplayMode::kBgrx32, 24, kSdlRgb24, kSdlBgrx32},
    {"Blit32From32", Blit32From32, DisplayMode::kBgrx32, 32, kSdlXrgb32, kSdlBgrx32},
};

// 256 colours in a colour table as movie files hold them.
std::vector<std::uint8_t> RandomColourTable() {
  const auto table = RandomTable();
  std::vector<std::array<std::uint8_t, 3>> rgb;
  for (std::uint32_t c : table) {
    rgb.push_back(
        {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)});
  }
  return test_support::DeviceTable(rgb);
}

void RunBlitter(benchmark::State& state, const BlitCase& c) {
  const auto source = RandomBytes(SourceRowBytes(c.depth, kWidth) * kHeight);
  std::vector<std::uint8_t> dest(DestRowBytes(c.mode, kWidth) * kHeight);
  const auto colours = RandomColourTable();
  std::unique_ptr<std::uint8_t, ServicesMemoryDeleter> translation(
      c.depth <= 8 && c.depth > 1 ? BuildColorTranslation(c.mode, ColourTableView(colours), c.depth) : nullptr);
  const BlitTables tables{{translation.get(), translation ? ColorTranslationBytes(c.mode, c.depth) : 0},
                          PixelLookupForMode(c.mode),
                          c.mode};
  const BlitBand band = StandardBand(source.data(), c.depth, dest.data(), c.mode, kWidth, kHeight);
  for (auto _ : state) {
    c.blitter(band, tables);
    Finish(state, dest.data());
  }
  state.SetLabel("mode " + std::to_string(ModeNumber(c.mode)));
  state.SetItemsProcessed(state.iterations() * kPixels);
}

// Rows of an SDL surface of the format: what SDL itself would give it.
int SdlPitch(Uint32 format) {
  if (SDL_ISPIXELFORMAT_INDEXED(format)) return (kWidth * SDL_BITSPERPIXEL(format) + 7) / 8;
  return kWidth * SDL_BYTESPERPIXEL(format);
}

void RunSdl(benchmark::State& state, const BlitCase& c) {
  auto source = RandomBytes(static_cast<std::size_t>(SdlPitch(c.sdlSource)) * kHeight);
  std::vector<std::uint8_t> dest(static_cast<std::size_t>(SdlPitch(c.sdlDest)) * kHeight);
  if (!SDL_ISPIXELFORMAT_INDEXED(c.sdlSource)) {
    for (auto _ : state) {
      if (SDL_ConvertPixels(kWidth, kHeight, c.sdlSource, source.data(), SdlPitch(c.sdlSource), c.sdlDest, dest.data(),
                            SdlPitch(c.sdlDest)) != 0) {
        state.SkipWithError(SDL_GetError());
        break;
      }
      Finish(state, dest.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    return;
  }
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(source.data(), kWidth, kHeight, SDL_BITSPERPIXEL(c.sdlSource),
                                                         SdlPitch(c.sdlSource), c.sdlSource);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(dest.data(), kWidth, kHeight, SDL_BITSPERPIXEL(c.sdlDest),
                                                       SdlPitch(c.sdlDest), c.sdlDest);
  if (from == nullptr || to == nullptr) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  // 1-bit sources: a set bit is black. Others: the translation's colours.
  const auto table = RandomTable();
  SDL_Color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i] = {static_cast<Uint8>(table[i] >> 16), static_cast<Uint8>(table[i] >> 8), static_cast<Uint8>(table[i]),
                  255};
  }
  if (c.sdlSource == kSdlIndex1) {
    colours[0] = {255, 255, 255, 255};
    colours[1] = {0, 0, 0, 255};
  }
  SDL_SetPaletteColors(from->format->palette, colours, 0, from->format->palette->ncolors);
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
  std::vector<velmor::bench::Comparison> comparisons;
  for (const BlitCase& c : kBlitCases) {
    const std::string routine = std::string("BM_") + c.routine;
    const std::string baseline = std::string("BM_Sdl_") + c.routine;
    benchmark::RegisterBenchmark(routine.c_str(), [&c](benchmark::State& state) { RunBlitter(state, c); });
    benchmark::RegisterBenchmark(baseline.c_str(), [&c](benchmark::State& state) { RunSdl(state, c); });
    comparisons.push_back({routine, baseline});
  }
  comparisons.push_back({"BM_Stretch16Double", "BM_SdlSoftStretchDouble"});
  return velmor::bench::RunWithRatios(argc, argv, std::move(comparisons));
}
