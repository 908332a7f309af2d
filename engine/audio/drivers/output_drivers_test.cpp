// The mixer playing through each real driver onto the null device: what
// the device played, read back frame by frame.
#include <algorithm>

#include "audio/drivers/drivers_test_support.h"
#include "audio/mixer/mixer_state.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"

namespace vorlak::audio::drivers::test_support {
namespace {

struct DriverKind {
  const char* name;
  bool directSound;
};

class EachDriverTest : public OutputDriversTest, public ::testing::WithParamInterface<DriverKind> {
 protected:
  void StartWideMixer() {
    StartMixer(std::string(kWideOutput) + "[DirectSound]\r\nfEnable=" + (GetParam().directSound ? "1" : "0") + "\r\n");
  }

  // The driver chosen for the null device is the one asked for.
  static void ExpectDriverKind() {
    struct {
      WAVEOUTCAPSA caps;
      DWORD extra[3];
    } answer{};
    ASSERT_EQ(dadoRezGetDevCaps(NullDevice(), &answer, 64), MMSYSERR_NOERROR);
    ASSERT_NE(answer.caps.dwSupport & kDadoRezCapsMixed, 0u);
    EXPECT_EQ((answer.caps.dwSupport & kDadoRezCapsDirectSound) != 0, GetParam().directSound);
  }
};

TEST_P(EachDriverTest, PlaysAChannelSampleExact) {
  StartWideMixer();
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  ExpectDriverKind();
  constexpr std::uint32_t kFrames = 20000;
  std::vector<std::int16_t> tone = Tone(kFrames);
  const std::vector<std::int16_t> original = tone;
  WAVEHDR header;
  Write(channel, header, tone);
  PlayUntilDone(channel, 4 * kFrames);
  Play(4096);

  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  ASSERT_GE(played.size(), 2u * kFrames + 2 * 4096);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), played.begin()));
  EXPECT_TRUE(std::all_of(played.begin() + 2 * kFrames, played.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  ASSERT_EQ(dadoRezGetPosition(channel, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.sample, kFrames);
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);
}

// The feeder is held up (its driver's lock taken) while the device plays
// on for a buffer and a half; afterwards playing goes on in step with the
// device, and the buffer completes.
TEST_P(EachDriverTest, RecoversFromAFeederStall) {
  StartWideMixer();
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  constexpr std::uint32_t kFrames = 44100;
  std::vector<std::int16_t> tone = Tone(kFrames);
  const std::vector<std::int16_t> original = tone;
  WAVEHDR header;
  Write(channel, header, tone);
  constexpr std::uint32_t kBefore = 8192;
  Play(kBefore);

  constexpr std::uint32_t kStallMs = 375;  // 16,537 frames: more than one DirectSound buffer
  constexpr std::uint32_t kStallFrames = kStallMs * 44100 / 1000;
  {
    mixer::OutputLock stall(mixer::Mixer().devices.front()->driver());
    platform::test_hooks::AdvanceClock(kStallMs);
    platform::test_hooks::CatchUpNullAudio();
  }
  // The feeders catch up before the device plays on.
  test_hooks::RunOutputFeedersOnce();
  PlayUntilDone(channel, 3 * kFrames);
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  ASSERT_GE(played.size(), 2u * (kBefore + kStallFrames));

  if (GetParam().directSound) {
    // The looping buffer replayed old frames meanwhile; from the write
    // position after the stall on, every frame is where it belongs (a
    // pass missed would put each a buffer late).
    const std::size_t resumed = kBefore + kStallFrames + 1024;
    ASSERT_GE(played.size(), 2u * kFrames);
    EXPECT_TRUE(std::equal(original.begin() + 2 * resumed, original.end(), played.begin() + 2 * resumed));
  } else {
    // The headers ran out and the device waited: nothing was lost.
    std::vector<std::int16_t> sounding;
    std::copy_if(played.begin(), played.end(), std::back_inserter(sounding), [](std::int16_t s) { return s != 0; });
    EXPECT_EQ(sounding, original);
  }
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
}

INSTANTIATE_TEST_SUITE_P(Drivers, EachDriverTest,
                         ::testing::Values(DriverKind{"WaveOut", false}, DriverKind{"DirectSound", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Which driver a device gets: DirectSound where its settings allow and a
// main window exists, else waveOut.
TEST_F(OutputDriversTest, DirectSoundWhereAllowedElseWaveOut) {
  struct Case {
    const char* settings;
    bool ntSystem;
    bool mainWindow;
    bool directSound;
  };
  const Case cases[] = {
      {"", true, true, true},                              // on by default on NT
      {"", false, true, false},                            // off by default elsewhere
      {"[DirectSound]\r\nfEnable=1\r\n", false, true, true},
      {"[DirectSound]\r\nfEnable=0\r\n", true, true, false},
      {"", true, false, false},                            // no window to give DirectSound
      {"[DirectSound]\r\nfCertifiedDriversOnly=1\r\n", false, true, false},  // off by default, certified or not
      {"[DirectSound]\r\nfEnable=1\r\nfCertifiedDriversOnly=1\r\n", false, true, true},  // the device is certified
  };
  const std::uint16_t ntFlag = gOsSystemInfo.ntFlag;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.settings) + (c.ntSystem ? " NT" : " 95") + (c.mainWindow ? "" : " no window"));
    gOsSystemInfo.ntFlag = c.ntSystem ? 1 : 0;
    osSetMainWindow(c.mainWindow ? mainWindow_ : nullptr);
    StartMixer(std::string("[DadoRez]\r\n") + c.settings);
    struct {
      WAVEOUTCAPSA caps;
      DWORD extra[3];
    } answer{};
    ASSERT_EQ(dadoRezGetDevCaps(NullDevice(), &answer, 64), MMSYSERR_NOERROR);
    EXPECT_NE(answer.caps.dwSupport & kDadoRezCapsMixed, 0u);
    EXPECT_EQ((answer.caps.dwSupport & kDadoRezCapsDirectSound) != 0, c.directSound);
    if (c.directSound) {
      EXPECT_EQ(answer.caps.vDriverVersion, 0x0403u);  // the library's file version, 4.03
    }
    dadoRezTerm();
  }
  gOsSystemInfo.ntFlag = ntFlag;
  osSetMainWindow(mainWindow_);
}

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
