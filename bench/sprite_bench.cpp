// One sprite-world frame: 20 sprites of 64 x 48 move by a pixel and the
// world composes what they touched and hands the layer to the destination
// (goal: at least 0.2x the rate of memcpy of the 608 x 392 frame). The layer
// sort of 1,000 sprites against std::stable_sort of their layers (goal:
// within 2x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "default_colour_tables.h"
#include "imaging/codec_test_support.h"
#include "ratio_reporter.h"
#include "sprite/block_calls.h"
#include "sprite/sprite_world.h"
#include "sprite/table_block_calls.h"

namespace {

using namespace cincore;
namespace img = movielib::imaging;

// A 608 x 392 frame is 238,336 bytes at 8 bits. Both frame benchmarks report that many bytes per
// iteration, so their rates compare directly.
constexpr std::int32_t kWidth = 608;
constexpr std::int32_t kHeight = 392;
constexpr int kSprites = 20;
constexpr std::uint16_t kSpriteWidth = 64;
constexpr std::uint16_t kSpriteHeight = 48;

// An 8-bit 'raw ' description with the default 256-colour table after it.
BlockHandle RawDescription8() {
  const std::span<const std::uint8_t> table = StoredColourTable(8);
  // 84 bytes of header, zeroed, with the colour table appended after them.
  std::vector<std::uint8_t> d(84, 0);
  d.insert(d.end(), table.begin(), table.end());
  // The first field is the total size, big-endian: 84 plus the table length.
  platform::StoreBigEndianU32(&d[0], static_cast<std::uint32_t>(d.size()));
  std::memcpy(&d[4], "raw ", 4);
  // The width and height go at offsets 32 and 34, and the depth of 8 goes at offset 82.
  platform::StoreBigEndianU16(&d[32], kSpriteWidth);
  platform::StoreBigEndianU16(&d[34], kSpriteHeight);
  platform::StoreBigEndianU16(&d[82], 8);
  platform::StoreBigEndianU16(&d[84], 0xFFFF);
  // Each call returns a new block, so every sprite gets its own description.
  const BlockHandle handle = CurrentBlockCalls().New(static_cast<std::uint32_t>(d.size()));
  const BlockAccess access(handle);
  std::memcpy(access.bytes(), d.data(), d.size());
  return handle;
}

void BM_SpriteWorldFrame(benchmark::State& state) {
  // The block calls and imaging services stay installed for the rest of the function, and the
  // world and sprites use them.
  ScopedTableBlockCalls blocks;
  img::test_support::CodecServices services;
  img::test_support::FakeCodec raw{1000, CIN_FOUR_CC('r', 'a', 'w', ' ')};
  // The raw codec's band is one sprite tall and the blit codec's band is the whole frame tall.
  raw.bandHeight = kSpriteHeight;
  img::test_support::FakeCodec blit{1001, CIN_FOUR_CC('b', 'l', 'i', 't')};
  blit.bandHeight = kHeight;
  services.codecs = {raw, blit};
  const img::ScopedImagingServices scope(services);
  auto destination = NewOffscreen(8, kWidth, kHeight);
  auto layer = NewOffscreen(8, kWidth, kHeight);
  SpriteWorld* world = nullptr;
  if (NewSpriteWorld(&world, destination.get(), layer.get(), 1, {0xFFFF, 0xFFFF, 0xFFFF}) != 0) {
    state.SkipWithError("no world");
    return;
  }
  const std::vector<std::uint8_t> pixels(std::size_t{kSpriteWidth} * kSpriteHeight, 7);
  std::vector<Sprite*> sprites;
  std::vector<SpritePoint> places;
  for (int i = 0; i < kSprites; ++i) {
    // The vertical place is (i * 37) % 344 and the horizontal is (i * 97) % 544. Sprite 19 starts
    // at 15, 211, so every sprite begins inside the frame.
    places.push_back({static_cast<std::int16_t>((i * 37) % (kHeight - kSpriteHeight)),
                      static_cast<std::int16_t>((i * 97) % (kWidth - kSpriteWidth))});
    Sprite* sprite = nullptr;
    NewSprite(&sprite, world, RawDescription8(), {pixels.data(), static_cast<std::uint32_t>(pixels.size())},
              &places.back(), 1, static_cast<std::int16_t>(i % 5));
    sprites.push_back(sprite);
  }
  // The first frame is composed outside the timing, so each timed frame redraws only what moved.
  if (const std::int32_t error = SpriteWorldIdle(world); error != 0) {
    state.SkipWithError(("the first frame failed: " + std::to_string(error)).c_str());
    return;
  }
  // The step flips sign every frame, so sprites move back and forth by a pixel. A horizontal place
  // of at most 543 + 1 keeps a 64-wide sprite inside 608.
  std::int16_t step = 1;
  for (auto _ : state) {
    for (int i = 0; i < kSprites; ++i) {
      places[static_cast<std::size_t>(i)].h = static_cast<std::int16_t>(places[static_cast<std::size_t>(i)].h + step);
      SetSpriteProperty(sprites[static_cast<std::size_t>(i)], kSpriteLocation, &places[static_cast<std::size_t>(i)]);
    }
    step = static_cast<std::int16_t>(-step);
    benchmark::DoNotOptimize(SpriteWorldIdle(world));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
  DisposeSpriteWorld(world);
}
BENCHMARK(BM_SpriteWorldFrame);

void BM_FrameMemcpy(benchmark::State& state) {
  // The same 238,336 bytes the frame reports, copied each pass.
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight, 1);
  std::vector<std::uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(BM_FrameMemcpy);

std::vector<std::int16_t> Layers() {
  // A fixed seed gives both sort benchmarks the same 1,000 layers in -200..200. Many are
  // duplicates, which is where stability shows.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> layer(-200, 200);
  std::vector<std::int16_t> layers(1000);
  for (std::int16_t& l : layers) l = static_cast<std::int16_t>(layer(random));
  return layers;
}

void BM_LayerSort(benchmark::State& state) {
  const std::vector<std::int16_t> layers = Layers();
  std::vector<std::uint16_t> order;
  for (auto _ : state) {
    // order is reused from pass to pass and receives the sprites' indices ordered by layer.
    OrderByLayer(layers, &order);
    benchmark::DoNotOptimize(order.data());
  }
}
BENCHMARK(BM_LayerSort);

void BM_StableSort(benchmark::State& state) {
  const std::vector<std::int16_t> layers = Layers();
  std::vector<std::int16_t> sorted;
  for (auto _ : state) {
    // Restoring the unsorted copy inside the timing means stable_sort never sees sorted input; the
    // copy is counted in its time.
    sorted = layers;
    // Descending order, with equal layers kept in their original order.
    std::stable_sort(sorted.begin(), sorted.end(), std::greater<>());
    benchmark::DoNotOptimize(sorted.data());
  }
}
BENCHMARK(BM_StableSort);

}  // namespace

int main(int argc, char** argv) {
  // The frame is compared with memcpy of one frame, and the layer sort with std::stable_sort of
  // the same layers.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_SpriteWorldFrame", "BM_FrameMemcpy"}, {"BM_LayerSort", "BM_StableSort"}});
}
