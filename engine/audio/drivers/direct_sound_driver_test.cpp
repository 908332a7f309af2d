// The DirectSound driver's buffer and positions, on the null device.
#include "audio/drivers/direct_sound_driver.h"
#include "audio/drivers/drivers_test_support.h"
#include "audio/mixer/pcm_format.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace vorlak::audio::drivers::test_support {
namespace {

class DirectSoundDriverTest : public OutputDriversTest {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    if (HasFatalFailure()) return;
    StartMixer("[DirectSound]\r\nfEnable=1\r\n");
  }

  static void IgnoreFeed(void*, Frame, Frame) {}

  static PCMWAVEFORMAT Pcm(WORD channels, DWORD rate, WORD bits) { return mixer::PcmFormat(channels, rate, bits); }
};

// A quarter second, in whole 8-byte granules.
TEST_F(DirectSoundDriverTest, BufferHoldsAQuarterSecondOfWholeGranules) {
  struct Case {
    WORD channels;
    DWORD rate;
    WORD bits;
    std::uint32_t frames;
  };
  const Case cases[] = {
      {2, 44100, 16, 11024},  // 11,025 cut to pairs of 4-byte frames
      {2, 22050, 8, 5512},
      {1, 11025, 8, 2752},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    DirectSoundDriver driver(NullDevice());
    ASSERT_TRUE(driver.usable());
    EXPECT_EQ(driver.GetOutputFlags(), mixer::kOutputOnePerChannel);
    ASSERT_EQ(driver.OpenOutput(Pcm(c.channels, c.rate, c.bits), &IgnoreFeed, nullptr), MMSYSERR_NOERROR);
    EXPECT_EQ(driver.OpenOutput(Pcm(c.channels, c.rate, c.bits), &IgnoreFeed, nullptr), MMSYSERR_ALLOCATED);
    EXPECT_EQ(driver.bufferFrames(), c.frames);
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstFrames = 0;
    std::uint32_t secondFrames = 0;
    ASSERT_EQ(driver.GetWritableRegion(0, &first, &firstFrames, &second, &secondFrames), MMSYSERR_NOERROR);
    EXPECT_EQ(firstFrames + secondFrames, c.frames);
    ASSERT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
    EXPECT_EQ(driver.GetWritableRegion(c.frames, &first, &firstFrames, &second, &secondFrames), MMSYSERR_ERROR);
    ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
  }
  // Past the last device there is none to drive.
  EXPECT_FALSE(DirectSoundDriver(NullDevice() + 1).usable());
}

// Positions keep growing round and round the buffer, and stop rewinds them.
TEST_F(DirectSoundDriverTest, PositionsFollowThePlayCursorRoundTheBuffer) {
  DirectSoundDriver driver(NullDevice());
  ASSERT_EQ(driver.OpenOutput(Pcm(2, 44100, 16), &IgnoreFeed, nullptr), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
  Frame play = -1;
  Frame write = -1;
  for (int step = 1; step <= 12; ++step) {
    platform::test_hooks::RenderNullAudio(3000);
    ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
    EXPECT_EQ(play, 3000 * step);
    EXPECT_GT(write, play);
    EXPECT_LT(write, play + 1024);
  }
  ASSERT_EQ(driver.StopOutput(), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
  EXPECT_EQ(play, 0);
  EXPECT_EQ(write, 0);
}

// On the real clock: the feeder sleeps until the mixer next needs it (not
// sooner than its period, not later than a tenth of a second), so a sound
// that plays on and on costs few turns; a need told earlier than the one it
// sleeps towards wakes it.
TEST_F(DirectSoundDriverTest, TheFeederRunsWhenTheMixerNextNeedsIt) {
  using namespace std::chrono_literals;
  platform::test_hooks::UseRealClock();
  struct Feeds {
    DirectSoundDriver* driver = nullptr;
    std::atomic<int> count{0};
    std::atomic<Frame> ahead{0};
    static void Feed(void* self, Frame play, Frame) {
      auto& feeds = *static_cast<Feeds*>(self);
      ++feeds.count;
      feeds.driver->FeedBy(play + feeds.ahead.load());
    }
  } feeds;
  DirectSoundDriver driver(NullDevice());
  feeds.driver = &driver;
  feeds.ahead = 44100;  // a second: far beyond what the feeder sleeps at most
  ASSERT_EQ(driver.OpenOutput(Pcm(2, 44100, 16), &Feeds::Feed, &feeds), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
  std::this_thread::sleep_for(50ms);

  feeds.count = 0;
  std::this_thread::sleep_for(600ms);
  const int whenFar = feeds.count;
  EXPECT_GE(whenFar, 3) << "a tenth of a second at most between feeds";
  EXPECT_LE(whenFar, 10) << "not every period of the feeder";

  feeds.ahead = 44100 * 20 / 1000;  // needed again in 20 ms
  std::this_thread::sleep_for(100ms);
  feeds.count = 0;
  std::this_thread::sleep_for(600ms);
  EXPECT_GE(feeds.count.load(), 15) << "fed as often as the mixer needs";

  feeds.ahead = 44100;
  std::this_thread::sleep_for(150ms);  // asleep towards a tenth of a second
  const int before = feeds.count;
  Frame play = 0;
  ASSERT_EQ(driver.GetOutputPosition(&play, nullptr), MMSYSERR_NOERROR);
  const auto told = std::chrono::steady_clock::now();
  driver.FeedBy(play);
  while (feeds.count == before && std::chrono::steady_clock::now() - told < 1s) std::this_thread::sleep_for(1ms);
  EXPECT_GT(feeds.count.load(), before);
  EXPECT_LT(std::chrono::steady_clock::now() - told, 60ms) << "an earlier need wakes the feeder";
  ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
