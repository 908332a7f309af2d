// Channels with mixing off: straight to the wave device (the layer's null
// device, read back frame by frame).
#include "audio/drivers/drivers_test_support.h"
#include "platform/byte_fields.h"
#include "platform/testing/audio.h"

namespace vorlak::audio::drivers::test_support {
namespace {

// Starts the mixer with its enable setting at 0, so channels bypass mixing and go straight to the
// wave device.
class PassThroughTest : public OutputDriversTest {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    // A fatal failure in the base setup leaves nothing to start the mixer on.
    if (HasFatalFailure()) return;
    StartMixer("[DadoRez]\r\nfEnable=0\r\n");
  }

  // Reverses the two bytes of each sample, giving the order a channel without kMixNativeOrder
  // expects.
  static std::vector<std::int16_t> BigEndian(const std::vector<std::int16_t>& samples) {
    std::vector<std::int16_t> swapped(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
      swapped[i] = static_cast<std::int16_t>(platform::ReverseBytes16(static_cast<std::uint16_t>(samples[i])));
    return swapped;
  }
};

TEST_F(PassThroughTest, ForwardsBuffersPositionsAndMessages) {
  // Flags 0 leave out kMixNativeOrder, so this 16-bit channel takes the swapping path.
  HWMIX channel = Open(Stereo16(), 0);  // 16-bit samples in big-endian order
  ASSERT_NE(channel, nullptr);
  // A null MMTIME is refused.
  ASSERT_EQ(dadoRezGetPosition(channel, nullptr, 0), MMSYSERR_INVALPARAM);
  constexpr std::uint32_t kFrames = 5000;
  const std::vector<std::int16_t> tone = Tone(kFrames);
  std::vector<std::int16_t> data = BigEndian(tone);
  WAVEHDR header{};
  header.lpData = reinterpret_cast<LPSTR>(data.data());
  // The length is in bytes: two per int16 value in the buffer.
  header.dwBufferLength = static_cast<DWORD>(data.size() * 2);
  // A refused prepare leaves the data as it was.
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
  EXPECT_EQ(data, BigEndian(tone));
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezPrepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);  // again: no second swap
  ASSERT_EQ(dadoRezWrite(channel, &header, sizeof header), MMSYSERR_NOERROR);
  // Renders 1000 frames past the buffer so the device finishes it and sends its done message.
  platform::test_hooks::RenderNullAudio(kFrames + 1000);
  platform::test_hooks::WaitForWaveCallbacks();

  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  // Each stereo frame is two int16 values, so 6000 frames give 12000 values.
  ASSERT_EQ(played.size(), 2u * (kFrames + 1000));
  // The device hears the tone in native order even though the caller's buffer is big-endian.
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), played.begin()));
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  ASSERT_EQ(dadoRezGetPosition(channel, &time, sizeof time), MMSYSERR_NOERROR);
  // The position counts only the buffer's frames, not the silence rendered after it.
  EXPECT_EQ(time.u.sample, kFrames);
  // Given back, the caller's data is in its own order again.
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(data, BigEndian(tone));
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);
  // The caller gets the done message under the channel's handle, between open and close.
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
}

// The wave object gives the channel two headers over the same frames (the
// sound's one block); the caller's data is never touched, so each plays the
// sound as it is, in the device's order.
TEST_F(PassThroughTest, HeadersSharingTheirFramesEachPlayTheSound) {
  // Copies are kept per header, so each of the two headers over one block gets its own swapped
  // copy.
  HWMIX channel = Open(Stereo16(), 0);
  ASSERT_NE(channel, nullptr);
  constexpr std::uint32_t kFrames = 3000;
  const std::vector<std::int16_t> tone = Tone(kFrames);
  const std::vector<std::int16_t> stored = BigEndian(tone);
  std::vector<std::int16_t> data = stored;
  WAVEHDR first{};
  WAVEHDR second{};
  for (WAVEHDR* header : {&first, &second}) {
    header->lpData = reinterpret_cast<LPSTR>(data.data());
    header->dwBufferLength = static_cast<DWORD>(data.size() * 2);
    ASSERT_EQ(dadoRezPrepareHeader(channel, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  }
  // Preparing did not swap the shared data in place.
  EXPECT_EQ(data, stored);
  ASSERT_EQ(dadoRezWrite(channel, &first, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezWrite(channel, &second, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  // The second header is queued now, so writing it again is refused.
  EXPECT_EQ(dadoRezWrite(channel, &second, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  // A queued header cannot be unprepared.
  EXPECT_EQ(dadoRezUnprepareHeader(channel, &first, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
  EXPECT_EQ(data, stored);
  // This covers two buffers of 3000 frames each, plus 1000 frames to spare.
  platform::test_hooks::RenderNullAudio(2 * kFrames + 1000);
  platform::test_hooks::WaitForWaveCallbacks();

  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  ASSERT_EQ(played.size(), 2u * (2 * kFrames + 1000));
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), played.begin()));
  // The second buffer starts right after the first, at 2 * kFrames int16 values, which is 3000
  // stereo frames.
  EXPECT_TRUE(std::equal(tone.begin(), tone.end(), played.begin() + 2 * kFrames));
  for (WAVEHDR* header : {&first, &second}) {
    // Forward marked each caller header done and took it out of the queue.
    EXPECT_EQ(header->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    ASSERT_EQ(dadoRezUnprepareHeader(channel, header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(header->dwFlags & WHDR_PREPARED, 0u);
  }
  EXPECT_EQ(data, stored);
  // There is no WOM_CLOSE yet, because the channel is closed after this check.
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_DONE}));
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);
}

TEST_F(PassThroughTest, OnlyUnitControlsWithoutTheDevicesSupport) {
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  DWORD value = 0;
  UINT routes = 0;
  struct Case {
    const char* call;
    MMRESULT result;
    MMRESULT expected;
  };
  // Each call runs while the array is built, and the results are checked afterwards. Volume and
  // route calls are refused outright, while gain and rate pass only at the unit value.
  const Case cases[] = {
      {"SetVolume", dadoRezSetVolume(channel, 0x80008000), MMSYSERR_NOTSUPPORTED},
      {"GetVolume", dadoRezGetVolume(channel, &value), MMSYSERR_NOTSUPPORTED},
      {"SetGain unity", dadoRezSetGain(channel, 0x10000), MMSYSERR_NOERROR},
      {"SetGain half", dadoRezSetGain(channel, 0x8000), MMSYSERR_NOTSUPPORTED},
      {"SetPlaybackRate unity", dadoRezSetPlaybackRate(channel, 0x10000), MMSYSERR_NOERROR},
      {"SetPlaybackRate double", dadoRezSetPlaybackRate(channel, 0x20000), MMSYSERR_NOTSUPPORTED},
      {"GetRouteCount", dadoRezGetRouteCount(channel, &routes), MMSYSERR_NOTSUPPORTED},
  };
  // The call name in the failure message tells which case failed.
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.call;
}

TEST_F(PassThroughTest, QueryOpensNothingAndAChannelGoingAwayStopsItsDevice) {
  WAVEFORMATEX format = Stereo16();
  HWMIX channel = nullptr;
  // A format query succeeds without creating a channel.
  EXPECT_EQ(dadoRezOpen(&channel, NullDevice(), &format, 0, 0, WAVE_FORMAT_QUERY | mixer::kMixShortMessages),
            MMSYSERR_NOERROR);
  EXPECT_EQ(channel, nullptr);
  // Three channels fail the format check during the query.
  format.nChannels = 3;
  EXPECT_EQ(dadoRezOpen(&channel, NullDevice(), &format, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);

  // A channel ended with its buffer still playing: the buffer comes back
  // before the channel goes, and nothing reaches it afterwards.
  channel = Open(Stereo16(), mixer::kMixNativeOrder);
  ASSERT_NE(channel, nullptr);
  // These 20000 frames far exceed the 1000 rendered before termination, so the buffer is still
  // playing when the mixer ends.
  std::vector<std::int16_t> tone = Tone(20000);
  WAVEHDR header;
  Write(channel, header, tone);
  platform::test_hooks::RenderNullAudio(1000);
  // Terminating the mixer ends the channel while its buffer is still queued.
  dadoRezTerm();
  platform::test_hooks::RenderNullAudio(30000);
  platform::test_hooks::WaitForWaveCallbacks();
  // The reset returns the unfinished buffer as WOM_DONE ahead of the close.
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE, WOM_CLOSE}));
  EXPECT_NE(header.dwFlags & WHDR_DONE, 0u);
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  // After the first 1000 frames (2000 values), only silence is rendered, because the device was
  // reset rather than left playing.
  EXPECT_TRUE(std::all_of(played.begin() + 2 * 1000, played.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
