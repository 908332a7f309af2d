#include "sound/sound_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/testing/audio.h"
#include "sound/sound_media.h"
#include "sound/sound_output_settings.h"
#include "sound/sound_test_support.h"
#include "win/winmm.h"

namespace cincore::test_support {
namespace {

TEST(SoundOutputSettings, KeyValues) {
  EXPECT_EQ(LeadingDecimal("22050"), 22050u);
  EXPECT_EQ(LeadingDecimal("11025Hz"), 11025u);
  EXPECT_EQ(LeadingDecimal("x5"), 0u);
  EXPECT_EQ(LeadingDecimal(""), 0u);
  EXPECT_EQ(ResetPortValue("0x16"), 0x16u);
  EXPECT_EQ(ResetPortValue("0x15"), 0u);
  EXPECT_EQ(ResetPortValue("16"), 0u);
  EXPECT_EQ(ResetPortValue("0X16"), 0u);
  EXPECT_EQ(ResetPortValue("0x"), 0u);
  EXPECT_EQ(ResetPortValue("0xA6zz"), 0xA6u);
  EXPECT_EQ(ResetPortValue("0x1006"), 0x6u);  // stops once the value passes 4095
  EXPECT_EQ(ResetPortValue("0x10006"), 0u);
}

// The rate a device is opened at and the rate it really plays at.
TEST(ChooseSoundDeviceRate, ByPortSettingsAndDeviceKind) {
  struct Case {
    const char* name;
    SoundPortSettings port;
    WORD manufacturer, product;
    std::uint32_t candidate;
    std::uint32_t opened;
    std::uint32_t trueRate;  // 16.16
  };
  SoundPortSettings forced;
  forced.forcedRate = true;
  forced.requestedRate = 22050;
  forced.actualRate = 22000;
  SoundPortSettings fixedDivisors;
  fixedDivisors.rateAlgorithm = 2;
  const Case cases[] = {
      {"forced", forced, 0, 0, 44100, 22050, 22000u << 16},
      {"a 1,193,180 Hz clock", {}, 3, 20, 22050, 22095, static_cast<std::uint32_t>((1193180ull << 16) / 54)},
      {"the same with fixed divisors", fixedDivisors, 3, 20, 22050, 25938,
       static_cast<std::uint32_t>((1193180ull << 16) / 46)},
      {"a 1 MHz clock", {}, 27, 9, 11025, 11111, static_cast<std::uint32_t>((1000000ull << 16) / 90)},
      {"a 1 MHz clock that takes 11,025 Hz",
       {},
       3,
       65,
       44100,
       11111,
       static_cast<std::uint32_t>((1000000ull << 16) / 90)},
      {"always 44,100 Hz", {}, 34, 1, 8000, 44100, 44100u << 16},
      {"any other, low", {}, 0, 0, 8000, 11025, 11025u << 16},
      {"any other, 32,000 Hz", {}, 0, 0, 32000, 22050, 22050u << 16},
      {"any other, 33,075 Hz", {}, 0, 0, 33075, 44100, 44100u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DeviceRate rate = ChooseSoundDeviceRate(c.port, c.manufacturer, c.product, c.candidate);
    EXPECT_EQ(rate.opened, c.opened);
    EXPECT_EQ(rate.trueRate, c.trueRate);
  }
  // A medium of 22,050 Hz on a device that plays 22,095.92 Hz is converted
  // by that ratio.
  EXPECT_EQ(DeviceRatio(static_cast<std::uint32_t>((1193180ull << 16) / 54), 22050u << 16), 0x100887Fu);
}

class SoundOutputPorts : public SoundWorld {
 protected:
  void ReadSettings(const std::string& text, std::vector<std::string> desktopOutputs = {}) {
    WriteHost("c/WINDOWS/CVW.INI", "[Sound 32]\n" + text);
    platform::test_hooks::UseWaveOutputs(desktopOutputs);
    StartSoundOutput();
  }
};

TEST_F(SoundOutputPorts, AtMostFourPortsAndTheirKeys) {
  ReadSettings("RequestedRate=22050\nChannelControl1=8\nForceMono2=1\nVolControl3=1\nResetPort0=0x16\n",
               {"a", "b", "c", "d", "e"});
  const SoundOutputSettings& settings = SoundOutput();
  ASSERT_EQ(settings.portCount, 4u);
  for (std::uint32_t n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const SoundPortSettings& port = settings.ports[n];
    EXPECT_TRUE(port.forcedRate);
    EXPECT_EQ(port.requestedRate, 22050u);
    EXPECT_EQ(port.actualRate, 22050u);
    EXPECT_EQ(port.sampleBits, n == 1 ? 8u : 16u);
    EXPECT_EQ(port.monoOnly, n == 2);
    EXPECT_EQ(port.noHardwareVolume, n == 3);
    EXPECT_EQ(port.resetHook, n == 0 ? 0x16u : 0u);
  }
}

TEST_F(SoundOutputPorts, NoDeviceNoPorts) {
  ReadSettings("ChannelControl=12\n");
  EXPECT_EQ(SoundOutput().portCount, 1u);  // the null device
  EXPECT_EQ(SoundOutput().ports[0].sampleBits, 16u);
}

// Each format candidate in turn, on the ports that take it: a port that
// forces mono turns a stereo sound mono; port 0 set to 8 bits makes every
// candidate 8-bit.
TEST_F(SoundOutputPorts, TheFirstCandidateAPortTakes) {
  struct Case {
    const char* settings;
    std::uint16_t channels, bits;
  };
  const Case cases[] = {
      {"", 2, 16},
      {"ForceMono0=1\n", 1, 16},
      {"ChannelControl0=8\n", 2, 8},
      {"ChannelControl=8\nForceMono=1\n", 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ReadSettings(c.settings);
    MovieRecord& movie = NewMovie(22050);
    moview::SampleChoices choices;
    choices.video = false;
    choices.frames = 1;
    choices.framesPerSecond = 1;
    choices.soundRate = kRate;
    choices.channels = 2;
    choices.bits = 16;
    moview::Movie written = moview::SampleMovie(choices);
    written.timeScale = kRate;
    SoundMedia& sound = AddSound(movie, written);
    ASSERT_TRUE(OpenSoundOutput(sound));
    EXPECT_EQ(sound.outChannels, c.channels);
    EXPECT_EQ(sound.outBits, c.bits);
    EXPECT_EQ(sound.deviceRatio, 0x1000000u);
    // The port is the medium's until it closes.
    SoundMedia& other = AddSound(movie, written);
    EXPECT_FALSE(OpenSoundOutput(other));
    CloseSoundOutput(sound);
    EXPECT_TRUE(OpenSoundOutput(other));
    CloseSoundOutput(other);
    movies_.clear();
  }
}

// With the port's own volume, a movie volume scales the port's volume as it
// was at the open along the volume curve, and closing puts it back.
TEST_F(SoundOutputPorts, HardwareVolumeFollowsTheCurve) {
  ReadSettings("");
  MovieRecord& movie = NewMovie(22050);
  moview::SampleChoices choices;
  choices.video = false;
  choices.soundRate = kRate;
  moview::Movie written = moview::SampleMovie(choices);
  written.timeScale = kRate;
  SoundMedia& sound = AddSound(movie, written);
  ASSERT_TRUE(OpenSoundOutput(sound));
  ASSERT_TRUE(sound.hardwareVolume);
  EXPECT_EQ(sound.savedDeviceVolume, 0xFFFFFFFFu);
  SetSoundOutputVolume(sound, 15);
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(sound.waveOut, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 32767u | 32767u << 16);
  SetSoundOutputVolume(sound, 400);
  EXPECT_EQ(sound.volume, 256);
  ASSERT_EQ(waveOutGetVolume(sound.waveOut, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFFFFFFu);
  CloseSoundOutput(sound);
  EXPECT_FALSE(sound.HasOutput());
}

// Buffers written on the client thread and returned on the callback thread
// meet in one count that neither loses.
TEST_F(SoundOutputPorts, TheQueuedCountIsSharedSafelyWithTheCallbackThread) {
  SoundMedia medium;
  medium.queuedCount.store(1);
  constexpr int kRounds = 200, kBuffers = 1000;
  std::atomic<int> round{0};
  std::thread device([&] {
    for (int r = 0; r < kRounds; ++r) {
      while (round.load() != 2 * r + 1) {
      }
      for (int i = 0; i < kBuffers; ++i)
        SoundDoneCallback(nullptr, WOM_DONE, reinterpret_cast<DWORD_PTR>(&medium), 0, 0);
      round.store(2 * r + 2);
    }
  });
  // Each round the client writes a thousand buffers while the device
  // returns a thousand: no update may be lost on either side.
  for (int r = 0; r < kRounds; ++r) {
    medium.queuedCount.fetch_add(kBuffers);
    round.store(2 * r + 1);
    for (int i = 0; i < kBuffers; ++i) medium.NoteBufferWritten();
    while (round.load() != 2 * r + 2) {
    }
    ASSERT_EQ(medium.queuedCount.load(), 1 + kBuffers) << "round " << r;
    medium.queuedCount.fetch_sub(kBuffers);
  }
  device.join();
  SoundDoneCallback(nullptr, WOM_CLOSE, reinterpret_cast<DWORD_PTR>(&medium), 0, 0);
  EXPECT_EQ(medium.queuedCount.load(), 1);
}

}  // namespace
}  // namespace cincore::test_support
