// IMA ADPCM decoding of ten seconds of 22,050 Hz sound (mono and stereo)
// through the decoder, against memcpy of the same number of decoded bytes.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/decode/adpcm_decoder.h"
#include "audio/decode/memory_sound.h"
#include "ratio_reporter.h"
#include "sound_writer.h"

namespace {

// Ten seconds at 22,050 Hz gives 220,500 frames per channel.
constexpr std::uint32_t kFrames = 22050 * 10;

std::vector<std::uint8_t> AdpcmResource(int channels) {
  std::vector<std::int16_t> samples;
  // One sample per frame per channel, so stereo builds 441,000 samples. The two sines peak at
  // 12,000 + 3,000 = 15,000, which fits in int16_t without wrapping.
  for (std::uint32_t i = 0; i < kFrames * channels; ++i)
    samples.push_back(static_cast<std::int16_t>(12000 * std::sin(i * 0.031) + 3000 * std::sin(i * 0.77)));
  return *sndw::WriteWave(sndw::AdpcmSound(22050, static_cast<std::uint8_t>(channels), samples, 4096));
}

void BM_AdpcmDecode(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> resource = AdpcmResource(channels);
  vorlak::audio::decode::MemorySound sound;
  if (vorlak::audio::decode::OpenMemorySound(resource, &adpcmXDec::Create, sound) != 0) {
    state.SkipWithError("the sound did not open");
    return;
  }
  // Two bytes per decoded 16-bit sample: 441,000 bytes for mono and 882,000 for stereo.
  std::vector<std::uint8_t> out(std::size_t{kFrames} * 2 * channels);
  for (auto _ : state) {
    // Frame 0 restarts the decoder, so every pass decodes the whole sound.
    if (sound.decoder->Decode(out.data(), kFrames, 0, nullptr) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  // The rate counts decoded bytes, the same count the memcpy benchmark copies, so the two rates
  // compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_AdpcmDecode)->Arg(1)->Arg(2);

void BM_MemcpyDecodedBytes(benchmark::State& state) {
  // The byte count is built as in BM_AdpcmDecode, so each memcpy run moves exactly what the
  // decoder with the same Arg writes.
  const std::size_t bytes = std::size_t{kFrames} * 2 * static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyDecodedBytes)->Arg(1)->Arg(2);

}  // namespace

int main(int argc, char** argv) {
  // Each pair sets a decode run against the memcpy run with the same channel count, matched by the
  // "/1" and "/2" suffixes that Arg adds to the names.
  return velmor::bench::RunWithRatios(argc, argv,
                                      {{"BM_AdpcmDecode/1", "BM_MemcpyDecodedBytes/1"},
                                       {"BM_AdpcmDecode/2", "BM_MemcpyDecodedBytes/2"}});
}
