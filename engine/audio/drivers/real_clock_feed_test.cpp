// The mixer through each driver onto the null device on the real clock,
// its feeder sleeping as it does in a run: a sound plays through whole, with
// no gap and nothing late, at every rate the mixer runs at, mono and
// stereo, and at other write-aheads of the waveOut driver. The device mixes
// at the mixer's own rate, so every frame it played can be compared with
// the sound's; no bound on time is asserted.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>

#include "audio/drivers/drivers_test_support.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

namespace vorlak::audio::drivers::test_support {
namespace {

struct Output {
  bool directSound;
  const char* writeAhead;  // the waveOut driver's "default" device setting, or null for its own
};

void PrintTo(const Output& output, std::ostream* out) {
  *out << (output.directSound ? "DirectSound" : "waveOut");
  if (output.writeAhead != nullptr) *out << " \"" << output.writeAhead << "\"";
}

using FeedCase = std::tuple<Output, DWORD /*rate*/, WORD /*channels*/>;

// Frame i of the sound: never 0 (silence shows), and no two neighbours
// alike (a frame played twice or skipped shows).
std::int16_t SampleOf(std::size_t frame) { return static_cast<std::int16_t>(1 + (frame * 37) % 20011); }

class RealClockFeedTest : public OutputDriversTest, public ::testing::WithParamInterface<FeedCase> {
 protected:
  static constexpr std::uint32_t kSoundMs = 1200;

  void TearDown() override {
    platform::test_hooks::SetNullAudioRate(44100);
    OutputDriversTest::TearDown();
  }

  static std::string Settings() {
    const auto& [output, rate, channels] = GetParam();
    std::string settings = "[DadoRez]\r\nulFrameRate=" + std::to_string(rate) +
                           "\r\nuSampleSize=16\r\nfStereo=" + (channels == 2 ? "1" : "0") +
                           "\r\n[DirectSound]\r\nfEnable=" + (output.directSound ? "1" : "0") + "\r\n";
    if (output.writeAhead != nullptr)
      settings += std::string("[DadoRez.DeviceInfo]\r\ndefault=") + output.writeAhead + "\r\n";
    return settings;
  }

  // Waits on the real clock for the channel's buffer to come back.
  static bool WaitUntilDone(HWMIX channel, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      const std::vector<UINT> heard = Messages().Of(channel);
      if (std::find(heard.begin(), heard.end(), WOM_DONE) != heard.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_P(RealClockFeedTest, ASoundPlaysThroughWithoutAGap) {
  const auto& [output, rate, channels] = GetParam();
  platform::test_hooks::UseRealClock();
  platform::test_hooks::SetNullAudioRate(rate);
  StartMixer(Settings());
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = 16;
  format.nBlockAlign = static_cast<WORD>(channels * 2);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  HWMIX channel = Open(format);
  ASSERT_NE(channel, nullptr);

  const std::size_t frames = std::size_t{rate} * kSoundMs / 1000;
  std::vector<std::int16_t> sound;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    sound.push_back(SampleOf(frame));
    if (channels == 2) sound.push_back(static_cast<std::int16_t>(-SampleOf(frame)));
  }
  platform::test_hooks::TakeNullAudio();
  WAVEHDR header;
  Write(channel, header, sound);
  ASSERT_TRUE(WaitUntilDone(channel, std::chrono::milliseconds(kSoundMs + 20000)));
  platform::test_hooks::CatchUpNullAudio();
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);

  // From its first frame on, the device played the sound's frames one after
  // the other (a mono output plays each on both sides).
  std::size_t start = 0;
  while (2 * start < played.size() && played[2 * start] == 0) ++start;
  ASSERT_GE(played.size(), 2 * (start + frames)) << "the device played less than the sound";
  std::size_t heard = 0;
  while (heard < frames && played[2 * (start + heard)] == SampleOf(heard) &&
         played[2 * (start + heard) + 1] == (channels == 2 ? -SampleOf(heard) : SampleOf(heard)))
    ++heard;
  std::size_t silent = 0;
  while (start + heard + silent < played.size() / 2 && played[2 * (start + heard + silent)] == 0) ++silent;
  EXPECT_EQ(heard, frames) << "after " << heard * 1000 / rate << " ms of the sound, " << silent * 1000 / rate
                           << " ms of silence";
}

std::string NameOf(const ::testing::TestParamInfo<FeedCase>& info) {
  const auto& [output, rate, channels] = info.param;
  std::string name = std::to_string(rate) + (channels == 2 ? "Stereo" : "Mono");
  if (output.writeAhead != nullptr) name += "WriteAhead" + std::string(std::strrchr(output.writeAhead, ' ') + 1);
  return name;
}

INSTANTIATE_TEST_SUITE_P(WaveOut, RealClockFeedTest,
                         ::testing::Combine(::testing::Values(Output{false, nullptr}),
                                            ::testing::Values(DWORD{11025}, DWORD{22050}, DWORD{44100}),
                                            ::testing::Values(WORD{1}, WORD{2})),
                         NameOf);
// Other write-aheads than the driver's own 4,096 frames: shorter ones at
// the rates where they last as long as that one at 44,100 Hz, the shortest
// lead of the defaults, and a longer one.
INSTANTIATE_TEST_SUITE_P(WaveOutWriteAhead, RealClockFeedTest,
                         ::testing::Values(FeedCase{Output{false, "32, 256, 1024"}, 11025, 1},
                                           FeedCase{Output{false, "16, 512, 2048"}, 22050, 2},
                                           FeedCase{Output{false, "8, 2048, 8192"}, 44100, 1},
                                           FeedCase{Output{false, "8, 2048, 8192"}, 44100, 2}),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(DirectSound, RealClockFeedTest,
                         ::testing::Combine(::testing::Values(Output{true, nullptr}),
                                            ::testing::Values(DWORD{11025}, DWORD{22050}, DWORD{44100}),
                                            ::testing::Values(WORD{1}, WORD{2})),
                         NameOf);

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
