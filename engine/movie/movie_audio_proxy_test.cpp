// The movie library's wave output through the engine's mixer: the table
// the layer hands the library, driven as the library drives waveOut, lands
// in the mixer's channels and comes out of its output driver.
#include "audio/mixer/mixer_test_support.h"
#include "movie_audio_proxy.h"

namespace vorlak::audio::mixer::test_support {
namespace {

class MovieAudioProxy : public MixerTest {
 protected:
  const CinWaveOutCalls& calls = vorlak::movie::AudioProxyCalls();

  void* OpenThroughProxy(const WAVEFORMATEX& format) {
    void* out = nullptr;
    EXPECT_EQ(calls.open(&out, 0, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    return out;
  }
};

// The library writes 16-bit samples in the machine's order, stereo left
// first: they come out as they went in, on their own sides.
TEST_F(MovieAudioProxy, MovieSamplesReachTheMixerInTheirOrderAndSides) {
  StartWideMixer();
  void* out = OpenThroughProxy(Pcm(2, 44100, 16));
  ASSERT_NE(out, nullptr);
  std::vector<std::int16_t> frames;
  for (int i = 0; i < 512; ++i) {
    frames.push_back(static_cast<std::int16_t>(1000 + i));
    frames.push_back(static_cast<std::int16_t>(-2000 - i));
  }
  Sound sound(Native16(frames));
  ASSERT_EQ(calls.prepareHeader(out, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  ASSERT_EQ(calls.write(out, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  sound.channel = static_cast<HWMIX>(out);
  CommitFrames(512, 128);
  const std::vector<std::int16_t> mixed = driver().Samples16();
  ASSERT_GE(mixed.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(mixed[i], frames[i]) << "sample " << i;
  EXPECT_EQ(calls.reset(out), MMSYSERR_NOERROR);
  EXPECT_EQ(calls.unprepareHeader(out, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  EXPECT_EQ(calls.close(out), MMSYSERR_NOERROR);
}

// Two movies' outputs: the volume of one is not the other's.
TEST_F(MovieAudioProxy, EachOutputKeepsItsOwnVolume) {
  StartWideMixer();
  void* first = OpenThroughProxy(Pcm(1, 22050, 8));
  void* second = OpenThroughProxy(Pcm(1, 22050, 8));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  ASSERT_EQ(calls.setVolume(first, 0x40004000), MMSYSERR_NOERROR);
  std::uint32_t volume = 0;
  ASSERT_EQ(calls.getVolume(first, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x40004000u);
  ASSERT_EQ(calls.getVolume(second, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  EXPECT_EQ(calls.close(first), MMSYSERR_NOERROR);
  EXPECT_EQ(calls.close(second), MMSYSERR_NOERROR);
  // A closed output is refused, in waveOut's terms.
  EXPECT_EQ(calls.setVolume(first, 0), MMSYSERR_INVALHANDLE);
}

// A movie's volume is heard at its level whatever the mixer's layout and
// the movie's channels: half the volume is half the amplitude on every
// output sample, never full nor a quarter.
TEST_F(MovieAudioProxy, AMoviesVolumeIsHeardAtItsLevelOnMonoAndStereoOutputs) {
  struct Case {
    const char* what;
    bool stereoOutput;
    WORD sourceChannels;
    std::vector<std::int16_t> source;
    std::vector<std::int16_t> expected;
  };
  const Case cases[] = {
      {"mono on mono", false, 1, {16000, -16000, 8000, 0}, {8000, -8000, 4000, 0}},
      {"mono on stereo", true, 1, {16000, -16000, 8000, 0}, {8000, 8000, -8000, -8000, 4000, 4000, 0, 0}},
      {"stereo on mono", false, 2, {1000, 3000, -4000, 2000, 8000, 8000}, {2000, -1000, 8000}},
      {"stereo on stereo", true, 2, {1000, 3000, -4000, 2000, 8000, 8000}, {500, 1500, -2000, 1000, 4000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartMixer(std::string("ulFrameRate=22050\r\nuSampleSize=16\r\nfStereo=") + (c.stereoOutput ? "1" : "0") + "\r\n");
    void* out = OpenThroughProxy(Pcm(c.sourceChannels, 22050, 16));
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(driver().format().wf.nChannels, c.stereoOutput ? 2 : 1);
    ASSERT_EQ(calls.setVolume(out, 0x80008000), MMSYSERR_NOERROR);
    std::uint32_t volume = 0;
    ASSERT_EQ(calls.getVolume(out, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x80008000u);
    {
      Sound sound(Native16(c.source));
      ASSERT_EQ(calls.prepareHeader(out, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
      ASSERT_EQ(calls.write(out, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
      sound.channel = static_cast<HWMIX>(out);
      const auto frames = static_cast<std::uint32_t>(c.source.size() / c.sourceChannels);
      CommitFrames(frames, frames);
      const std::vector<std::int16_t> mixed = driver().Samples16();
      ASSERT_EQ(mixed.size(), c.expected.size());
      for (std::size_t i = 0; i < mixed.size(); ++i) EXPECT_NEAR(mixed[i], c.expected[i], 2) << "sample " << i;
    }
    EXPECT_EQ(calls.close(out), MMSYSERR_NOERROR);
    dadoRezTerm();
  }
}

TEST_F(MovieAudioProxy, OneDeviceDescribedInTheWaveOutRecordSize) {
  StartWideMixer();
  EXPECT_EQ(calls.getNumDevs(), 1u);
  unsigned char caps[64];
  std::fill(std::begin(caps), std::end(caps), 0xAB);
  EXPECT_EQ(calls.getDevCaps(0, caps, 52), MMSYSERR_NOERROR);
  EXPECT_NE(std::count(caps, caps + 52, 0xAB), 52);
  for (int i = 52; i < 64; ++i) EXPECT_EQ(caps[i], 0xAB) << i;
  EXPECT_EQ(calls.getDevCaps(0, nullptr, 52), MMSYSERR_NOERROR);
}

}  // namespace
}  // namespace vorlak::audio::mixer::test_support
