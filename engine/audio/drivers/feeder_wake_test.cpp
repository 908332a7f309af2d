// The mixer through each driver onto the null device, and the feeder
// running exactly when it would wake: once the time it chose to sleep has
// passed (at the last step of the device before, so it sees the device
// where it then stood), or as soon as the device or the mixer asked it to.
// The device plays in steps of its own: the null device's 10 ms of the
// clock (the clock moves only so), or chunks of 1,024 frames at 44,100 Hz
// as the desktop's SDL output takes them; or its notices of headers done
// wait until the feeder runs, which then has to wake on its own in time. A
// sound plays through whole, with no gap and nothing of another time, at
// every rate, layout and sample size the mixer renders, through both
// drivers and the waveOut driver's settings, with each pass on time and, on
// the null device, a waveOut feeder's period late (a loaded machine).
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "audio/drivers/feed_test_support.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

namespace vorlak::audio::drivers::test_support {
namespace {

struct DevicePace {
  std::uint32_t chunkAt44100;  // frames a step at 44,100 Hz; 0: the null device's 10 ms of the clock
  std::uint32_t lateMs;        // how late each pass of the feeder comes
  // The device's notices of headers done wait until the feeder runs (their
  // thread held up on a busy machine): it has to wake on its own in time.
  bool noticesLate = false;
};

void PrintTo(const DevicePace& pace, std::ostream* out) {
  if (pace.chunkAt44100 == 0) {
    *out << "the null device's 10 ms steps";
  } else {
    *out << "chunks of " << pace.chunkAt44100 << " frames at 44,100 Hz";
  }
  *out << ", each pass " << pace.lateMs << " ms late";
  if (pace.noticesLate) *out << ", the device's notices late";
}

using WakeCase = std::tuple<FeedCase, DevicePace>;

class FeederWakeTest : public OutputDriversTest, public ::testing::WithParamInterface<WakeCase> {
 protected:
  static constexpr std::uint32_t kSoundMs = 1200;
  static constexpr std::uint32_t kNullStepMs = 10;  // the null device mixes every 10 ms of the clock

  void SetUp() override {
    OutputDriversTest::SetUp();
    test_hooks::HoldOutputFeeders(true);
  }
  void TearDown() override {
    test_hooks::HoldOutputFeeders(false);
    platform::test_hooks::SetNullAudioRate(44100);
    OutputDriversTest::TearDown();
  }

  static bool Done(HWMIX channel) {
    const std::vector<UINT> heard = Messages().Of(channel);
    return std::find(heard.begin(), heard.end(), WOM_DONE) != heard.end();
  }

  // One step of the device; its length in ms.
  static double PlayStep(const DevicePace& pace, std::uint32_t rate) {
    if (pace.chunkAt44100 == 0) {
      platform::test_hooks::AdvanceClock(kNullStepMs);
      platform::test_hooks::CatchUpNullAudio();
    } else {
      platform::test_hooks::RenderNullAudio(
          static_cast<std::uint32_t>(std::uint64_t{pace.chunkAt44100} * rate / 44100));
    }
    if (!pace.noticesLate) platform::test_hooks::WaitForWaveCallbacks();
    return pace.chunkAt44100 == 0 ? kNullStepMs : pace.chunkAt44100 * 1000.0 / 44100;
  }

  // The device's notices wait while this lives, but for the feeder's turns.
  class NoticesHeld {
   public:
    explicit NoticesHeld(bool hold) : hold_(hold) {
      if (hold_) platform::test_hooks::HoldWaveCallbacks(true);
    }
    ~NoticesHeld() {
      if (!hold_) return;
      platform::test_hooks::HoldWaveCallbacks(false);
      platform::test_hooks::WaitForWaveCallbacks();
    }
    NoticesHeld(const NoticesHeld&) = delete;
    NoticesHeld& operator=(const NoticesHeld&) = delete;

   private:
    bool hold_;
  };

  // The feeder's turn, the notices held back until then delivered first.
  static void RunFeeder(const DevicePace& pace) {
    if (pace.noticesLate) {
      platform::test_hooks::HoldWaveCallbacks(false);
      platform::test_hooks::WaitForWaveCallbacks();
    }
    test_hooks::RunOutputFeedersOnce();
    if (pace.noticesLate) platform::test_hooks::HoldWaveCallbacks(true);
  }

  // Plays until the channel's buffer came back, at most `limitMs`; the
  // feeder's passes meanwhile.
  static std::uint64_t PlayAsTheFeederWakes(HWMIX channel, const DevicePace& pace, std::uint32_t rate,
                                            std::uint32_t limitMs) {
    const std::uint64_t passesBefore = test_hooks::OnlyOutputFeederSleep()->passes;
    const NoticesHeld held(pace.noticesLate);
    const double stepMs = pace.chunkAt44100 == 0 ? kNullStepMs : pace.chunkAt44100 * 1000.0 / 44100;
    double sinceWakeMs = 0;
    for (double playedMs = 0; playedMs < limitMs && !Done(channel);) {
      const std::optional<test_hooks::FeederSleep> sleep = test_hooks::OnlyOutputFeederSleep();
      if (!sleep) {
        ADD_FAILURE() << "the driver's feeder went away";
        return 0;
      }
      if (sleep->wakeAsked || (sinceWakeMs > 0 && sinceWakeMs + stepMs > sleep->waitMs)) {
        for (double late = 0; late < pace.lateMs;) {
          const double step = PlayStep(pace, rate);
          late += step;
          playedMs += step;
        }
        RunFeeder(pace);
        if (test_hooks::OnlyOutputFeederSleep()->passes == sleep->passes) {
          ADD_FAILURE() << "the feeder did not run";
          return 0;
        }
        sinceWakeMs = 0;
        continue;
      }
      const double step = PlayStep(pace, rate);
      sinceWakeMs += step;
      playedMs += step;
    }
    return test_hooks::OnlyOutputFeederSleep()->passes - passesBefore;
  }
};

// A channel with one buffer, given back and closed however the test ends.
class OneBuffer {
 public:
  OneBuffer(HWMIX channel, std::vector<std::uint8_t> bytes) : channel_(channel), bytes_(std::move(bytes)) {
    header_.lpData = reinterpret_cast<LPSTR>(bytes_.data());
    header_.dwBufferLength = static_cast<DWORD>(bytes_.size());
    EXPECT_EQ(dadoRezPrepareHeader(channel_, &header_, sizeof header_), MMSYSERR_NOERROR);
  }
  ~OneBuffer() {
    dadoRezReset(channel_);
    EXPECT_EQ(dadoRezUnprepareHeader(channel_, &header_, sizeof header_), MMSYSERR_NOERROR);
    EXPECT_EQ(dadoRezClose(channel_), MMSYSERR_NOERROR);
  }
  OneBuffer(const OneBuffer&) = delete;
  OneBuffer& operator=(const OneBuffer&) = delete;

  MMRESULT Write() { return dadoRezWrite(channel_, &header_, sizeof header_); }

 private:
  HWMIX channel_;
  std::vector<std::uint8_t> bytes_;
  WAVEHDR header_{};
};

TEST_P(FeederWakeTest, ASoundPlaysThroughWithoutAGap) {
  const auto& [c, pace] = GetParam();
  platform::test_hooks::SetNullAudioRate(c.rate);
  StartMixer(FeedSettings(c));
  HWMIX channel = Open(FeedFormat(c));
  ASSERT_NE(channel, nullptr);
  const std::size_t frames = std::size_t{c.rate} * kSoundMs / 1000;
  OneBuffer buffer(channel, FeedSound(c, frames));
  platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(buffer.Write(), MMSYSERR_NOERROR);
  const std::uint64_t passes = PlayAsTheFeederWakes(channel, pace, c.rate, 4 * kSoundMs);
  ASSERT_TRUE(Done(channel)) << "the sound did not come back";
  const Hearing heard = Hear(c, platform::test_hooks::TakeNullAudio(), frames);
  EXPECT_EQ(heard.frames, frames) << ::testing::PrintToString(heard);
  EXPECT_EQ(heard.gapFrames, 0u) << ::testing::PrintToString(heard);
  if (pace.chunkAt44100 == 0 && pace.lateMs == 0 && !pace.noticesLate)
    std::printf("[ feeder   ] %s: %.1f passes a second\n", ::testing::PrintToString(c).c_str(),
                static_cast<double>(passes) * 1000 / kSoundMs);
}

std::string WakeCaseName(const ::testing::TestParamInfo<WakeCase>& info) {
  const auto& [c, pace] = info.param;
  std::string name = FeedCaseName(c);
  if (pace.chunkAt44100 != 0) name += "InChunksOf" + std::to_string(pace.chunkAt44100);
  if (pace.lateMs != 0) name += "Late" + std::to_string(pace.lateMs) + "ms";
  if (pace.noticesLate) name += "NoticesLate";
  return name;
}

const auto kPaces = ::testing::Values(DevicePace{0, 0}, DevicePace{0, 20}, DevicePace{1024, 0}, DevicePace{0, 0, true});

// Every rate and layout at 16 bits, and the sizes and layouts of 8 bits the
// game plays in (its default is 8-bit mono at 22,050 Hz).
std::vector<FeedCase> EachFormat(bool directSound) {
  std::vector<FeedCase> cases;
  for (const DWORD rate : {11025, 22050, 44100})
    for (const WORD channels : {1, 2}) cases.push_back({directSound, nullptr, rate, channels, 16});
  for (const DWORD rate : {11025, 22050, 44100}) cases.push_back({directSound, nullptr, rate, 1, 8});
  cases.push_back({directSound, nullptr, 22050, 2, 8});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(WaveOut, FeederWakeTest, ::testing::Combine(::testing::ValuesIn(EachFormat(false)), kPaces),
                         WakeCaseName);
INSTANTIATE_TEST_SUITE_P(DirectSound, FeederWakeTest, ::testing::Combine(::testing::ValuesIn(EachFormat(true)), kPaces),
                         WakeCaseName);
// The waveOut driver's device settings: the defaults' examples, shorter and
// longer write-aheads, rings not much longer than their write-ahead, long
// headers, an initial commit, and write-aheads the driver raises (40 to 57
// ms at 44,100 Hz, shorter than a header, 0).
INSTANTIATE_TEST_SUITE_P(
    WaveOutSetting, FeederWakeTest,
    ::testing::Combine(
        ::testing::Values(
            FeedCase{false, "16, 1024, 4096", 22050, 1, 8}, FeedCase{false, "16, 1024, 4096", 44100, 2, 16},
            FeedCase{false, "8, 2048, 8192", 44100, 1, 16}, FeedCase{false, "8, 2048, 8192", 44100, 2, 16},
            FeedCase{false, "32, 256, 1024", 11025, 1, 16}, FeedCase{false, "16, 512, 2048", 22050, 2, 16},
            FeedCase{false, "4, 2048, 4096", 44100, 2, 16}, FeedCase{false, "5, 1024, 4096", 44100, 2, 16},
            FeedCase{false, "4, 4096, 8192", 44100, 1, 16}, FeedCase{false, "16, 1024, 4096, 2048", 44100, 1, 16},
            FeedCase{false, "16, 1024, 2514", 44100, 1, 16}, FeedCase{false, "16, 1024, 2028", 44100, 1, 16},
            FeedCase{false, "16, 1024, 1764", 44100, 1, 16}, FeedCase{false, "16, 1024, 512", 44100, 2, 16},
            FeedCase{false, "64, 256, 256", 44100, 1, 16}, FeedCase{false, "4, 4096, 2048", 44100, 1, 16},
            FeedCase{false, "16, 1024, 0", 22050, 1, 8}, FeedCase{false, "16, 1024, 0", 44100, 2, 16}),
        kPaces),
    WakeCaseName);

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
