// BlitIndex8From16 and BlitMonoFrom16 on a 608 x 392 band against plain
// loops that compute each pixel's plane, cell and bit one at a time, as the
// rules read. Goal: at least twice the plain loop's rate.
#include <cstdint>
#include <random>
#include <vector>

#include "imaging/blitters.h"
#include "imaging/dither_blitters.h"
#include "imaging/inverse_table.h"
#include "imaging/mono_dither.h"
#include "imaging/pixel_rows.h"
#include "ratio_reporter.h"
#include "platform/byte_fields.h"

namespace {

using namespace movielib::imaging;

constexpr std::uint16_t kWidth = 608;
constexpr std::uint16_t kHeight = 392;

// A fixed seed gives the same bytes every run, so runs compare on equal input; each byte is the
// low eight bits of one 32-bit draw.
std::vector<std::uint8_t> RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(n);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

struct Images {
  // Rows of 16-bit source pixels; the palette lookup is random bytes of the lookup's size, while
  // the mono lookup is filled by BuildMonoDitherTable.
  std::vector<std::uint8_t> source = RandomBytes(SourceRowBytes(16, kWidth) * kHeight, 1);
  std::vector<std::uint8_t> inverse = RandomBytes(kColourLookupBytes, 2);
  std::vector<std::uint8_t> mono = [] {
    std::vector<std::uint8_t> block(kColourLookupBytes);
    BuildMonoDitherTable(std::span<std::uint8_t, kColourLookupBytes>(block.data(), kColourLookupBytes));
    return block;
  }();
};
// Built once, on the first call, which comes before any timed loop, and shared by all four
// benchmarks.
const Images& Data() {
  static const Images images;
  return images;
}

// Reads a little-endian pixel, drops its lowest bit and keeps the next 14: bytes 0x34 0x12 give
// 0x1234, then 0x091A.
unsigned Cell16(const std::uint8_t* p) { return (platform::LoadLittleEndianU16(p) >> 1) & 0x3FFF; }

// Each destination byte takes the lookup entry at the pixel's plane times kCellCount plus its
// cell; rows step by each buffer's own row size.
void PlainIndex8From16(const std::uint8_t* source, std::uint8_t* dest, const std::uint8_t* lookup) {
  const std::size_t sourceRow = SourceRowBytes(16, kWidth);
  const std::size_t destRow = IndexRowBytes(DisplayMode::kPalette8, kWidth);
  for (std::size_t y = 0; y < kHeight; ++y)
    for (std::size_t x = 0; x < kWidth; ++x)
      dest[y * destRow + x] = lookup[DitherPlane(x, y) * kCellCount + Cell16(source + y * sourceRow + 2 * x)];
}

void PlainMonoFrom16(const std::uint8_t* source, std::uint8_t* dest, const std::uint8_t* lookup) {
  const std::size_t sourceRow = SourceRowBytes(16, kWidth);
  const std::size_t destRow = IndexRowBytes(DisplayMode::kMonochrome, kWidth);
  for (std::size_t y = 0; y < kHeight; ++y) {
    std::uint8_t* row = dest + y * destRow;
    // The row is cleared first because pixels only OR bits in.
    for (std::size_t i = 0; i < destRow; ++i) row[i] = 0;
    for (std::size_t x = 0; x < kWidth; ++x) {
      // The pattern byte comes from the block for row y % 4; pixel x tests bit 7 - x % 4 and sets
      // bit 7 - x % 8 of byte x / 8, so x = 10 tests bit 5 and sets 0x20 in byte 1.
      const unsigned pattern = lookup[(y % 4) * kCellCount + Cell16(source + y * sourceRow + 2 * x)];
      if ((pattern >> (7 - x % 4)) & 1) row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    }
  }
}

void Run(benchmark::State& state, DisplayMode mode, bool plain) {
  const Images& images = Data();
  const std::uint8_t* lookup = mode == DisplayMode::kMonochrome ? images.mono.data() : images.inverse.data();
  std::vector<std::uint8_t> dest(IndexRowBytes(mode, kWidth) * kHeight);
  // Only the colour lookup is set in the tables.
  BlitTables tables;
  tables.colourLookup = lookup;
  const BlitBand band = StandardBand(images.source.data(), 16, dest.data(), mode, kWidth, kHeight);
  for (auto _ : state) {
    // The blitter is looked up afresh in every iteration, so the lookup counts in its time.
    if (!plain) FindBlitter(mode, 16)(band, tables);
    else if (mode == DisplayMode::kMonochrome) PlainMonoFrom16(images.source.data(), dest.data(), lookup);
    else PlainIndex8From16(images.source.data(), dest.data(), lookup);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  // Items are pixels: 608 x 392 = 238,336 per iteration.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_BlitIndex8From16(benchmark::State& state) { Run(state, DisplayMode::kPalette8, false); }
void BM_PlainIndex8From16(benchmark::State& state) { Run(state, DisplayMode::kPalette8, true); }
void BM_BlitMonoFrom16(benchmark::State& state) { Run(state, DisplayMode::kMonochrome, false); }
void BM_PlainMonoFrom16(benchmark::State& state) { Run(state, DisplayMode::kMonochrome, true); }
BENCHMARK(BM_BlitIndex8From16);
BENCHMARK(BM_PlainIndex8From16);
BENCHMARK(BM_BlitMonoFrom16);
BENCHMARK(BM_PlainMonoFrom16);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_BlitIndex8From16", "BM_PlainIndex8From16"},
                                       {"BM_BlitMonoFrom16", "BM_PlainMonoFrom16"}});
}
