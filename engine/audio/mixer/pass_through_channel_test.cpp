// Channels with mixing off: straight to the wave device (the layer's null
// device, read back frame by frame).
#include "audio/drivers/drivers_test_support.h"
#include "platform/testing/audio.h"

namespace vorlak::drivers::test_support {
namespace {

class PassThroughTest : public OutputDriversTest {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    if (HasFatalFailure()) return;
    StartMixer("[DadoRez]\r\nfEnable=0\r\n");
  }

  static std::vector<std::int16_t> BigEndian(const std::vector<std::int16_t>& samples) {
    std::vector<std::int16_t> swapped(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
      swapped[i] = static_cast<std::int16_t>(__builtin_bswap16(static_cast<std::uint16_t>(samples[i])));
    return swapped;
  }
};

TEST_F(PassThroughTest, ForwardsBuffersPositionsAndMessages) {
  HWMIX channel = Open(Stereo16(), 0);  // 16-bit samples in big-endian order
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(dadoRezGetPosition(channel, nullptr, 0), MMSYSERR_INVALPARAM);
  constexpr std::uint32_t kFrames = 5000;
  const std::vector<std::int16_t> tone = Tone(kFrames);
  std::vector<std::int16_t> data = BigEndian(tone);
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(data.data());
  header.dwBufferLength = static_cast<DWORD>(data.size() * 2);
  // A refused prepare leaves the data as it was.
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(data, BigEndian(tone));
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);  // again: no second swap
  ASSERT_EQ(dadoRezWrite(channel, &header, sizeof header), MMSYSERR_NOERROR);
  platform::test_hooks::RenderNullAudio(kFrames + 1000);
  platform::test_hooks::WaitForWaveCallbacks();

  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(played.size(), 2u * (kFrames + 1000));
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), played.begin()));
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  ASSERT_EQ(dadoRezGetPosition(channel, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.sample, kFrames);
  // Given back, the caller's data is in its own order again.
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(data, BigEndian(tone));
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
}

TEST_F(PassThroughTest, OnlyUnitControlsWithoutTheDevicesSupport) {
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  DWORD value = 0;
  struct Case {
    const char* call;
    MMRESULT result;
    MMRESULT expected;
  };
  const Case cases[] = {
      {"SetVolume", dadoRezSetVolume(channel, 0x80008000), MMSYSERR_NOTSUPPORTED},
      {"GetVolume", dadoRezGetVolume(channel, &value), MMSYSERR_NOTSUPPORTED},
      {"SetGain unity", dadoRezSetGain(channel, 0x10000), MMSYSERR_NOERROR},
      {"SetGain half", dadoRezSetGain(channel, 0x8000), MMSYSERR_NOTSUPPORTED},
      {"SetPlaybackRate unity", dadoRezSetPlaybackRate(channel, 0x10000), MMSYSERR_NOERROR},
      {"SetPlaybackRate double", dadoRezSetPlaybackRate(channel, 0x20000), MMSYSERR_NOTSUPPORTED},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
}

TEST_F(PassThroughTest, QueryOpensNothingAndAChannelGoingAwayStopsItsDevice) {
  WAVEFORMATEX format = Stereo16();
  HWMIX channel = nullptr;
  EXPECT_EQ(dadoRezOpen(&channel, NullDevice(), &format, 0, 0, WAVE_FORMAT_QUERY | mixer::kMixShortMessages),
            MMSYSERR_NOERROR);
  EXPECT_EQ(channel, nullptr);
  format.nChannels = 3;
  EXPECT_EQ(dadoRezOpen(&channel, NullDevice(), &format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);

  // A channel ended with its buffer still playing: the buffer comes back
  // before the channel goes, and nothing reaches it afterwards.
  channel = Open(Stereo16(), mixer::kMixNativeOrder);
  ASSERT_NE(channel, nullptr);
  std::vector<std::int16_t> tone = Tone(20000);
  WAVEHDR header;
  Write(channel, header, tone);
  platform::test_hooks::RenderNullAudio(1000);
  dadoRezTerm();
  platform::test_hooks::RenderNullAudio(30000);
  platform::test_hooks::WaitForWaveCallbacks();
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
  EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  EXPECT_TRUE(std::all_of(played.begin() + 2 * 1000, played.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace vorlak::drivers::test_support
