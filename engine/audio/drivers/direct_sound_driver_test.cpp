// The DirectSound driver's buffer and positions, on the null device.
#include "audio/drivers/direct_sound_driver.h"
#include "audio/drivers/drivers_test_support.h"
#include "audio/mixer/pcm_format.h"
#include "platform/testing/audio.h"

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

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
