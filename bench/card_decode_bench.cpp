// The card compression's expander on a 608 x 392 16-bit card, once for a
// picture that codes mostly as literals (noise) and once for one that codes
// mostly as repeats (flat bands), against memcpy of the 476,672 output
// bytes (goal: at least 0.15x memcpy's rate) and against zlib's inflate of
// the same pixels (goal: at least 5x inflate's rate). The world writer's
// encoder of those cards against zlib's best compression of them (goal: at
// least half zlib's rate; the tests write sample worlds of such cards often).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bitmap/card_bitmap_decoder.h"
#include "card_stream_encoder.h"
#include "ratio_reporter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 608;
constexpr int kHeight = 392;
constexpr std::size_t kPixelBytes = std::size_t{kWidth} * kHeight * 2;
constexpr std::size_t kHeader = 8;
constexpr std::size_t kSlack = 5000;

Bytes NoisePixels() {
  std::mt19937 random(7);
  Bytes pixels(kPixelBytes);
  for (std::uint8_t& byte : pixels) byte = static_cast<std::uint8_t>(random());
  return pixels;
}

// Bands of one colour, 8 rows each, a step apart.
Bytes BandPixels() {
  Bytes pixels(kPixelBytes);
  for (int y = 0; y < kHeight; ++y) {
    const std::uint16_t colour = static_cast<std::uint16_t>(0x0421 * ((y / 8) % 31));
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 2;
      pixels[at] = static_cast<std::uint8_t>(colour >> 8);
      pixels[at + 1] = static_cast<std::uint8_t>(colour);
    }
  }
  return pixels;
}

// The decoder's block: header, room for the pixels, slack, stream.
struct CardBlock {
  explicit CardBlock(const Bytes& pixels) {
    const Bytes header(kHeader, 0);
    const Bytes stream = worldw::EncodeCardStream(header, pixels, worldw::CardCoding::kFull);
    block.assign(kHeader + kPixelBytes + kSlack, 0);
    streamOffset = block.size();
    block.insert(block.end(), stream.begin(), stream.end());
    expected = pixels;
  }
  bool Decode() { return game::DecodeCardBitmap(block, streamOffset, kHeader, kHeader + kPixelBytes) == 1; }
  bool Matches() const { return std::memcmp(block.data() + kHeader, expected.data(), kPixelBytes) == 0; }

  Bytes block;
  std::size_t streamOffset = 0;
  Bytes expected;
};

void Decode(benchmark::State& state, const Bytes& pixels) {
  CardBlock card(pixels);
  // The stream stays parked behind the output, so each pass decodes it anew.
  if (!card.Decode() || !card.Matches()) {
    state.SkipWithError("the card did not decode to its pixels");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(card.Decode());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixelBytes));
}

void Inflate(benchmark::State& state, const Bytes& pixels) {
  uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
  Bytes packed(packedSize);
  if (compress2(packed.data(), &packedSize, pixels.data(), pixels.size(), Z_BEST_COMPRESSION) != Z_OK) {
    state.SkipWithError("zlib did not compress");
    return;
  }
  Bytes out(pixels.size());
  for (auto _ : state) {
    uLongf size = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(uncompress(out.data(), &size, packed.data(), packedSize));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixelBytes));
}

void Encode(benchmark::State& state, const Bytes& pixels) {
  const Bytes header(kHeader, 0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(worldw::EncodeCardStream(header, pixels, worldw::CardCoding::kFull));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixelBytes));
}

void Deflate(benchmark::State& state, const Bytes& pixels) {
  Bytes packed(compressBound(static_cast<uLong>(pixels.size())));
  for (auto _ : state) {
    uLongf packedSize = static_cast<uLongf>(packed.size());
    benchmark::DoNotOptimize(compress2(packed.data(), &packedSize, pixels.data(), pixels.size(), Z_BEST_COMPRESSION));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixelBytes));
}

void BM_DecodeLiteralCard(benchmark::State& state) { Decode(state, NoisePixels()); }
void BM_DecodeRunCard(benchmark::State& state) { Decode(state, BandPixels()); }
void BM_InflateLiteralCard(benchmark::State& state) { Inflate(state, NoisePixels()); }
void BM_InflateRunCard(benchmark::State& state) { Inflate(state, BandPixels()); }
void BM_EncodeLiteralCard(benchmark::State& state) { Encode(state, NoisePixels()); }
void BM_EncodeRunCard(benchmark::State& state) { Encode(state, BandPixels()); }
void BM_DeflateLiteralCard(benchmark::State& state) { Deflate(state, NoisePixels()); }
void BM_DeflateRunCard(benchmark::State& state) { Deflate(state, BandPixels()); }

void BM_MemcpyCard(benchmark::State& state) {
  const Bytes source = NoisePixels();
  Bytes destination(kPixelBytes);
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kPixelBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kPixelBytes));
}

BENCHMARK(BM_DecodeLiteralCard);
BENCHMARK(BM_DecodeRunCard);
BENCHMARK(BM_InflateLiteralCard);
BENCHMARK(BM_InflateRunCard);
BENCHMARK(BM_MemcpyCard);
BENCHMARK(BM_EncodeLiteralCard);
BENCHMARK(BM_EncodeRunCard);
BENCHMARK(BM_DeflateLiteralCard);
BENCHMARK(BM_DeflateRunCard);

}  // namespace

int main(int argc, char** argv) {
  // Ratios are times: memcpy's goal is a ratio of at most 1/0.15 = 6.7;
  // inflate's, a ratio of at most 1/5 = 0.2; the encoder's against
  // deflate's, at most 2.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_DecodeLiteralCard", "BM_MemcpyCard"},
                                       {"BM_DecodeRunCard", "BM_MemcpyCard"},
                                       {"BM_DecodeLiteralCard", "BM_InflateLiteralCard"},
                                       {"BM_DecodeRunCard", "BM_InflateRunCard"},
                                       {"BM_EncodeLiteralCard", "BM_DeflateLiteralCard"},
                                       {"BM_EncodeRunCard", "BM_DeflateRunCard"}});
}
