// A 608 x 392 8-bit PackBits picture (rows of a photograph: shading with
// grain, and a flat area) parsed and unpacked into its part, against memcpy of the
// unpacked pixels. Goal: at least a tenth of memcpy's rate.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "imaging/picture_parts.h"
#include "picture_writer.h"
#include "ratio_reporter.h"

namespace {

using namespace movielib::imaging;

constexpr std::uint16_t kWidth = 608;
constexpr std::uint16_t kHeight = 392;

pictw::Bytes MakePicture() {
  pictw::BitImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.rows.resize(std::size_t{kWidth} * kHeight);
  // A photograph's rows: smooth shading with grain, and flat areas (sky,
  // walls) where runs repeat.
  std::mt19937 random(3);
  for (std::size_t y = 0; y < kHeight; ++y) {
    for (std::size_t x = 0; x < kWidth; ++x) {
      const bool flat = x > 400 && y < 200;
      image.rows[y * kWidth + x] =
          flat ? static_cast<std::uint8_t>(200) : static_cast<std::uint8_t>((x + y) / 4 + random() % 7);
    }
  }
  for (int i = 0; i < 256; ++i) image.colours.push_back({std::uint16_t(i * 257), std::uint16_t(i * 100), 0});
  return pictw::PictureWriter(2, {0, 0, kHeight, kWidth}).Image(image).Finish();
}

const pictw::Bytes& Picture() {
  static const pictw::Bytes picture = MakePicture();
  return picture;
}

void BM_PictureParts(benchmark::State& state) {
  const pictw::Bytes& picture = Picture();
  for (auto _ : state) {
    ClearPictureError();
    MemoryPictureSource source(picture);
    PictureReader reader(source, 0, source.Size());
    PictureHeader header;
    DetectMemoryVersion(reader, header);
    std::vector<PicturePart> parts = PictureParts(reader, header);
    benchmark::DoNotOptimize(parts.data());
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}

void BM_MemcpyPixels(benchmark::State& state) {
  std::vector<std::uint8_t> from(std::size_t{kWidth} * kHeight, 1);
  for (auto _ : state) {
    std::vector<std::uint8_t> to(from.size());
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}

BENCHMARK(BM_PictureParts);
BENCHMARK(BM_MemcpyPixels);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_PictureParts", "BM_MemcpyPixels"}});
}
