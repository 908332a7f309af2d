// The mixer through each driver onto the null device on the real clock, its
// feeder sleeping and waking as it does in a run. How long it sleeps and
// whether it wakes in time is the business of the feeder tests, which run
// it exactly when it would wake; here a loaded machine may hold any thread
// up for any time, so the gaps heard and the feeder's passes are measured
// and printed, and only what no delay can change is asserted: the sound
// comes back, and through the waveOut driver, which hands its device only
// what the mixer rendered, every frame of it plays, in order, with nothing
// but silence between.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/drivers/feed_test_support.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

namespace vorlak::audio::drivers::test_support {
namespace {

class RealClockFeedTest : public OutputDriversTest, public ::testing::WithParamInterface<FeedCase> {
 protected:
  static constexpr std::uint32_t kSoundMs = 1200;

  void TearDown() override {
    platform::test_hooks::SetNullAudioRate(44100);
    OutputDriversTest::TearDown();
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

TEST_P(RealClockFeedTest, ASoundPlaysThroughOnTheRealClock) {
  const FeedCase& c = GetParam();
  platform::test_hooks::UseRealClock();
  platform::test_hooks::SetNullAudioRate(c.rate);
  StartMixer(FeedSettings(c));
  HWMIX channel = Open(FeedFormat(c));
  ASSERT_NE(channel, nullptr);
  const std::size_t frames = std::size_t{c.rate} * kSoundMs / 1000;
  std::vector<std::uint8_t> sound = FeedSound(c, frames);
  platform::test_hooks::TakeNullAudio();
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(sound.data());
  header.dwBufferLength = static_cast<DWORD>(sound.size());
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezWrite(channel, &header, sizeof header), MMSYSERR_NOERROR);
  const std::uint64_t passesBefore = test_hooks::OnlyOutputFeederSleep().value_or(test_hooks::FeederSleep{}).passes;
  const auto began = std::chrono::steady_clock::now();
  const bool done = WaitUntilDone(channel, std::chrono::milliseconds(kSoundMs + 60000));
  const auto playedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  const std::uint64_t passes =
      test_hooks::OnlyOutputFeederSleep().value_or(test_hooks::FeederSleep{}).passes - passesBefore;
  platform::test_hooks::CatchUpNullAudio();
  const Hearing heard = Hear(c, platform::test_hooks::TakeNullAudio(), frames);
  if (!done) dadoRezReset(channel);
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);

  std::printf("[ measured ] %s: %zu of %zu frames in order, %zu ms of gaps (longest %zu ms), %.1f passes a second\n",
              ::testing::PrintToString(c).c_str(), heard.frames, frames, heard.gapFrames * 1000 / c.rate,
              heard.longestGap * 1000 / c.rate, playedMs > 0 ? static_cast<double>(passes) * 1000 / playedMs : 0.0);
  ASSERT_TRUE(done) << "the sound did not come back within a minute";
  if (!c.directSound) {
    EXPECT_TRUE(heard.onlySound) << ::testing::PrintToString(heard);
    EXPECT_EQ(heard.frames, frames) << ::testing::PrintToString(heard);
  }
}

std::vector<FeedCase> EachRateAndLayout(bool directSound) {
  std::vector<FeedCase> cases;
  for (const DWORD rate : {11025, 22050, 44100})
    for (const WORD channels : {1, 2}) cases.push_back({directSound, nullptr, rate, channels, 16});
  return cases;
}

std::string RealClockCaseName(const ::testing::TestParamInfo<FeedCase>& info) { return FeedCaseName(info.param); }

INSTANTIATE_TEST_SUITE_P(WaveOut, RealClockFeedTest, ::testing::ValuesIn(EachRateAndLayout(false)), RealClockCaseName);
INSTANTIATE_TEST_SUITE_P(DirectSound, RealClockFeedTest, ::testing::ValuesIn(EachRateAndLayout(true)),
                         RealClockCaseName);
// Longer and shorter write-aheads of the waveOut driver at 44,100 Hz (46
// ms and 0, raised to 63), and a ring not much longer than its write-ahead.
INSTANTIATE_TEST_SUITE_P(WaveOutSetting, RealClockFeedTest,
                         ::testing::Values(FeedCase{false, "8, 2048, 8192", 44100, 2, 16},
                                           FeedCase{false, "4, 2048, 4096", 44100, 2, 16},
                                           FeedCase{false, "16, 1024, 2028", 44100, 1, 16},
                                           FeedCase{false, "16, 1024, 0", 44100, 1, 16}),
                         RealClockCaseName);

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
