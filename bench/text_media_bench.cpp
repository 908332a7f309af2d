// The text medium's two busy paths against plain baselines over the same
// bytes: laying out a highlight on a 640 x 480 picture and painting it
// into the 24-bit copy, against memcpy of that copy (goal: at least 0.1x
// memcpy's rate, that is at most 10 times its time); and a search through
// the texts of 10,000 samples, exact and with case folded, against memmem
// over each of them (goal: within 5 times).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "text/text_highlight.h"
#include "text/text_search.h"

namespace {

namespace text = cincore::text;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kPixels = std::size_t{kWidth} * kHeight;

// Twenty lines of 40 characters of 16 pixels, 24 pixels apart; the
// highlight covers most of the picture.
struct Picture {
  std::vector<text::TextLine> lines;
  std::vector<std::int16_t> positions;
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(kPixels * 3, 0xFF);
  std::vector<std::uint8_t> copy = std::vector<std::uint8_t>(kPixels * 3, 0);
  std::vector<std::uint8_t> mask = std::vector<std::uint8_t>(kPixels, text::kMaskClearValue);
  Picture() {
    for (int line = 0; line < 20; ++line) {
      lines.push_back({static_cast<std::int16_t>(line * 40), static_cast<std::int16_t>(line * 24), 22, 640});
      for (int c = 0; c < 40; ++c) positions.push_back(static_cast<std::int16_t>(c * 16));
    }
    for (std::size_t i = 0; i < rgb.size(); i += 7) rgb[i] = 0;  // some text pixels
  }
};

Picture& ThePicture() {
  static Picture picture;
  return picture;
}

void BM_HighlightFrame(benchmark::State& state) {
  Picture& p = ThePicture();
  text::HighlightLayout layout{p.lines, p.positions, text::kLeftToRight, 0, 0, kWidth, kHeight};
  for (auto _ : state) {
    std::memset(p.mask.data(), text::kMaskClearValue, p.mask.size());
    text::BuildHighlightMask(layout, 10, 760, text::HighlightPaint::kSolid, p.mask.data(), kWidth, kHeight);
    text::PaintHighlight(p.rgb.data(), p.mask.data(), kPixels, 0xFFFFFF, 0x0000FF);
    benchmark::DoNotOptimize(p.rgb.data());
  }
}
BENCHMARK(BM_HighlightFrame);

void BM_MemcpyFrame(benchmark::State& state) {
  Picture& p = ThePicture();
  for (auto _ : state) {
    std::memcpy(p.copy.data(), p.rgb.data(), p.rgb.size());
    benchmark::DoNotOptimize(p.copy.data());
  }
}
BENCHMARK(BM_MemcpyFrame);

// 10,000 sample texts of 40 to 80 characters; the pattern is in none.
const std::vector<std::string>& TheTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    const std::string words = "the quick brown fox jumps over a lazy dog and then runs home again ";
    for (int i = 0; i < 10000; ++i) t.push_back(words.substr(static_cast<std::size_t>(i % 17), 40 + i % 41));
    return t;
  }();
  return texts;
}
const std::string kPattern = "lazy cat";

// Exact (state.range(0) = 1), and with ASCII case folded as searches are
// by default.
void BM_SearchSamples(benchmark::State& state) {
  const auto& texts = TheTexts();
  text::TextFindRequest request;
  request.pattern = std::span(reinterpret_cast<const std::uint8_t*>(kPattern.data()), kPattern.size());
  request.caseSensitive = state.range(0) == 1;
  for (auto _ : state) {
    std::int32_t found = 0;
    for (const std::string& t : texts) {
      request.text = std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size());
      found += text::FindInText(request).position;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_SearchSamples)->Arg(1)->Arg(0);

void BM_MemmemSamples(benchmark::State& state) {
  const auto& texts = TheTexts();
  for (auto _ : state) {
    std::intptr_t found = 0;
    for (const std::string& t : texts)
      found += reinterpret_cast<std::intptr_t>(memmem(t.data(), t.size(), kPattern.data(), kPattern.size()));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_MemmemSamples);

}  // namespace

int main(int argc, char** argv) {
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_HighlightFrame", "BM_MemcpyFrame"},
                                       {"BM_SearchSamples/1", "BM_MemmemSamples"},
                                       {"BM_SearchSamples/0", "BM_MemmemSamples"}});
}
