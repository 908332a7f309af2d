// Sixteen channels of 22,050 Hz mono 16-bit sound mixed into 44,100 Hz
// stereo 16-bit output by the mixer (resampling, gain and volume included),
// against SDL_MixAudioFormat adding sixteen ready-made 44,100 Hz stereo
// streams into a cleared buffer. Both produce the same channel-samples, so
// the ratio of their times is the ratio per channel-sample. Then each mix
// kernel alone, in output samples per second.
#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "audio/mixer/mix_kernels.h"
#include "audio/mixer/mixer_device.h"
#include "audio/mixer/mixing_channel.h"
#include "audio/mixer/pcm_format.h"
#include "audio/mixer/output_driver_test_support.h"
#include "ratio_reporter.h"

namespace {

using vorlak::audio::mixer::Frame;
using vorlak::audio::mixer::MixingChannel;
using vorlak::audio::mixer::PcmFormat;

// Both mixing benchmarks use this count, so their items per iteration match: 16 × 1,024 frames × 2
// samples = 32,768 channel-samples.
constexpr int kChannels = 16;
constexpr std::uint32_t kFramesPerPass = 1024;  // output frames rendered per iteration
// One second of 22,050 Hz mono source per channel, looped rather than rendered once.
constexpr std::uint32_t kSourceFrames = 22050;

// A sine of amplitude 3,000, advancing `step` radians per sample; each channel gets a different
// step, so no two channels carry the same samples.
std::vector<std::int16_t> Tone(std::size_t samples, double step) {
  std::vector<std::int16_t> tone(samples);
  for (std::size_t i = 0; i < samples; ++i) tone[i] = static_cast<std::int16_t>(3000 * std::sin(i * step));
  return tone;
}

void BM_MixerSixteenChannels(benchmark::State& state) {
  vorlak::audio::mixer::test_support::TestOutputDriver::Shared shared;
  auto driver = std::make_unique<vorlak::audio::mixer::test_support::TestOutputDriver>(shared);
  driver->capture = false;
  // The format is set before Start, and a failed start skips the run rather than timing a silent
  // device.
  vorlak::audio::mixer::MixerDevice device(0, std::move(driver), false);
  device.UseFormat(PcmFormat(2, 44100, 16));
  if (device.Start() != MMSYSERR_NOERROR) {
    state.SkipWithError("the device did not start");
    return;
  }
  // Deques keep earlier elements in place as new ones are added, so each `lpData` pointer and each
  // header address handed to a channel stays valid while the loop goes on.
  std::deque<std::vector<std::int16_t>> sounds;
  std::deque<WAVEHDR> headers;
  std::vector<std::unique_ptr<MixingChannel>> channels;
  for (int c = 0; c < kChannels; ++c) {
    auto channel = std::make_unique<MixingChannel>(device);
    if (channel->Open(PcmFormat(1, 22050, 16), 0, 0, vorlak::audio::mixer::kMixNativeOrder) != MMSYSERR_NOERROR) {
      state.SkipWithError("a channel did not open");
      return;
    }
    // Gain 0xC000 is three quarters of 0x10000, the same share the baseline passes to SDL as
    // SDL_MIX_MAXVOLUME * 3 / 4.
    channel->SetGain(0xC000);
    channel->SetVolume(0x8000FFFF);
    const std::vector<std::int16_t>& sound = sounds.emplace_back(Tone(kSourceFrames, 0.01 + c * 0.003));
    WAVEHDR& header = headers.emplace_back();
    header.lpData = reinterpret_cast<LPSTR>(const_cast<std::int16_t*>(sound.data()));
    // Length in bytes: 22,050 samples × 2 bytes = 44,100.
    header.dwBufferLength = kSourceFrames * 2;
    // Both loop flags on one header, with the largest loop count, keep each channel supplied
    // however many passes the benchmark runs.
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFF;
    channel->PrepareHeader(&header, sizeof header);
    channel->Write(&header, sizeof header);
    channels.push_back(std::move(channel));
  }
  // The cast holds because the device was built with a TestOutputDriver; Commit is the only timed
  // work.
  auto& output = static_cast<vorlak::audio::mixer::test_support::TestOutputDriver&>(device.driver());
  for (auto _ : state) output.Commit(kFramesPerPass);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kChannels * kFramesPerPass * 2);
  // Each channel is reset before its header is unprepared.
  for (std::size_t c = 0; c < channels.size(); ++c) {
    channels[c]->Reset();
    channels[c]->UnprepareHeader(&headers[c], sizeof(WAVEHDR));
  }
}
BENCHMARK(BM_MixerSixteenChannels);

void BM_SdlMixSixteenChannels(benchmark::State& state) {
  std::vector<std::vector<std::int16_t>> streams;
  for (int c = 0; c < kChannels; ++c) streams.push_back(Tone(kFramesPerPass * 2, 0.01 + c * 0.003));
  std::vector<std::int16_t> out(kFramesPerPass * 2);
  // 2,048 samples × 2 bytes = 4,096 bytes per stream.
  const auto bytes = static_cast<Uint32>(out.size() * 2);
  for (auto _ : state) {
    // The buffer is cleared on every pass, so each pass adds sixteen streams into silence instead
    // of onto the previous sum.
    SDL_memset(out.data(), 0, bytes);
    for (const auto& stream : streams)
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), reinterpret_cast<const Uint8*>(stream.data()),
                         AUDIO_S16LSB, bytes, SDL_MIX_MAXVOLUME * 3 / 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kChannels * kFramesPerPass * 2);
}
BENCHMARK(BM_SdlMixSixteenChannels);

// One kernel over 4,096 output samples: a mono source into the left of a
// stereo output at step 2 (the 22,050 Hz to 44,100 Hz case).
void BM_Kernel(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  // Kernels 1–3 and 5–7 write 16-bit output, 2, 3, 6 and 7 read 16-bit source. For example, kernel
  // 6 gets a 16,384-byte destination with stride 4 and source stride 2.
  const bool wideOutput = index == 1 || index == 2 || index == 3 || index == 5 || index == 6 || index == 7;
  const bool wideSource = index == 2 || index == 3 || index == 6 || index == 7;
  constexpr std::uint32_t kCount = 4096;
  std::vector<std::uint8_t> source(kCount * 2, 0x35);
  std::vector<std::uint8_t> dest(kCount * 2 * (wideOutput ? 2 : 1), 0x40);
  std::uint8_t table[256];
  // Scales 8-bit unsigned samples by 3/4 around 128: 0 maps to 32 and 255 maps to 223.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(((i - 128) * 3 / 4) + 128);
  const vorlak::audio::mixer::MixKernel kernel = vorlak::audio::mixer::DefaultMixKernels().kernels[index];
  for (auto _ : state) {
    // 0x20000 is the step of 2 written as 2 << 16.
    kernel(dest.data(), source.data(), kCount, wideOutput ? 4 : 2, wideSource ? 2 : 1, 0x20000, 0xC000, 0, table);
    benchmark::DoNotOptimize(dest.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
}
BENCHMARK(BM_Kernel)->DenseRange(0, 7)->ArgName("kernel");

}  // namespace

int main(int argc, char** argv) {
  // Only the two sixteen-channel runs are paired for a ratio; the kernel runs print their rates
  // alone.
  return velmor::bench::RunWithRatios(argc, argv, {{"BM_MixerSixteenChannels", "BM_SdlMixSixteenChannels"}});
}
