// The mixer keeps a waveOut device its write-ahead: after every pass of the
// feeder, and after every call of the player that feeds the device itself,
// the device holds the write-ahead in whole headers, or all the ring holds
// beyond the header it is playing. The header at the write position may be
// one the device played a ring before and the mixer has not rendered anew
// yet; the device is handed it once the mixer has. Sounds are written,
// paused, restarted, reset, played faster and slower, turned up and down
// and joined by another while the device plays steps of a few frames to
// more than a ring between the feeder's passes.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/drivers/drivers_test_support.h"
#include "audio/drivers/feed_test_support.h"
#include "audio/drivers/wave_out_settings.h"
#include "audio/mixer/dado_rez.h"
#include "audio/mixer/mixer_controls.h"
#include "platform/testing/audio.h"

namespace vorlak::audio::drivers::test_support {
namespace write_ahead_test {

using mixer::Frame;

// The furthest play and write positions the mixer was told or read since
// the output last started; cleared by a stop.
struct DevicePositions {
  Frame play = 0;
  Frame write = 0;
  bool stopped = false;

  void Note(Frame newPlay, Frame newWrite) {
    play = std::max(play, newPlay);
    write = std::max(write, newWrite);
  }
};

// The driver the mixer was given, with what it tells the mixer noted on
// the way.
class WatchedDriver final : public mixer::OutputDriver {
 public:
  WatchedDriver(std::unique_ptr<mixer::OutputDriver> driver, DevicePositions& seen)
      : driver_(std::move(driver)), seen_(seen) {}

  const mixer::OutputDriverInfo& Info() const override { return driver_->Info(); }
  std::uint16_t GetOutputFlags() override { return driver_->GetOutputFlags(); }
  MMRESULT GetOutputFormats(std::uint32_t* baseRate, std::uint32_t* formats) override {
    return driver_->GetOutputFormats(baseRate, formats);
  }
  MMRESULT GetOutputLatency(const PCMWAVEFORMAT& format, std::uint32_t* milliseconds) override {
    return driver_->GetOutputLatency(format, milliseconds);
  }
  MMRESULT OpenOutput(const PCMWAVEFORMAT& format, mixer::OutputFeedCallback feed, void* user) override {
    feed_ = feed;
    user_ = user;
    return driver_->OpenOutput(format, &Feed, this);
  }
  MMRESULT CloseOutput() override { return driver_->CloseOutput(); }
  MMRESULT StartOutput() override {
    seen_.stopped = false;
    return driver_->StartOutput();
  }
  MMRESULT StopOutput() override {
    const MMRESULT stopped = driver_->StopOutput();
    if (stopped == MMSYSERR_NOERROR) seen_ = DevicePositions{0, 0, true};
    return stopped;
  }
  void LockOutput() override { driver_->LockOutput(); }
  void UnlockOutput() override { driver_->UnlockOutput(); }
  MMRESULT GetOutputPosition(Frame* play, Frame* write) override {
    const MMRESULT read = driver_->GetOutputPosition(play, write);
    if (read == MMSYSERR_NOERROR && play != nullptr && write != nullptr) seen_.Note(*play, *write);
    return read;
  }
  MMRESULT GetWritableRegion(Frame position, void** first, std::uint32_t* firstFrames, void** second,
                             std::uint32_t* secondFrames) override {
    return driver_->GetWritableRegion(position, first, firstFrames, second, secondFrames);
  }
  MMRESULT ReleaseRegion() override { return driver_->ReleaseRegion(); }
  void FeedBy(Frame play) override { driver_->FeedBy(play); }
  void RenderedUpTo(Frame end) override { driver_->RenderedUpTo(end); }

 private:
  static void Feed(void* user, Frame play, Frame write) {
    auto* self = static_cast<WatchedDriver*>(user);
    self->seen_.Note(play, write);
    self->feed_(self->user_, play, write);
  }

  std::unique_ptr<mixer::OutputDriver> driver_;
  DevicePositions& seen_;
  mixer::OutputFeedCallback feed_ = nullptr;
  void* user_ = nullptr;
};

class WatchedDrivers final : public mixer::OutputDriverLayer {
 public:
  WatchedDrivers(mixer::OutputDriverLayer& drivers, DevicePositions& seen) : drivers_(drivers), seen_(seen) {}
  MMRESULT Start() override { return drivers_.Start(); }
  void Stop() override { drivers_.Stop(); }
  MMRESULT MakeDriver(UINT deviceId, std::unique_ptr<mixer::OutputDriver>* driver) override {
    std::unique_ptr<mixer::OutputDriver> made;
    const MMRESULT result = drivers_.MakeDriver(deviceId, &made);
    if (result == MMSYSERR_NOERROR) *driver = std::make_unique<WatchedDriver>(std::move(made), seen_);
    return result;
  }

 private:
  mixer::OutputDriverLayer& drivers_;
  DevicePositions& seen_;
};

struct Output {
  const char* setting;  // the waveOut device's
  DWORD rate;
  WORD channels;
  WORD bits;
  bool remix;
};

void PrintTo(const Output& o, std::ostream* out) {
  *out << "\"" << o.setting << "\", " << o.rate << " Hz, " << o.channels << " channel(s), " << o.bits << " bits"
       << (o.remix ? "" : ", no remix");
}

// A sound's buffer on a channel of its own.
struct Sound {
  HWMIX channel = nullptr;
  std::vector<std::uint8_t> bytes;
  WAVEHDR header{};

  ~Sound() {
    if (channel == nullptr) return;
    dadoRezReset(channel);
    EXPECT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(dadoRezClose(channel), MMSYSERR_NOERROR);
  }
  MMRESULT Write() { return dadoRezWrite(channel, &header, sizeof header); }
};

class WaveOutWriteAheadTest : public OutputDriversTest, public ::testing::WithParamInterface<Output> {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    if (HasFatalFailure()) return;
    mixer::UseOutputDriverLayer(&watched_);
    const Output& o = GetParam();
    platform::test_hooks::SetNullAudioRate(o.rate);
    StartMixer("[DadoRez]\r\nulFrameRate=" + std::to_string(o.rate) + "\r\nuSampleSize=" + std::to_string(o.bits) +
               "\r\nfStereo=" + (o.channels == 2 ? "1" : "0") + "\r\nfEnableRemix=" + (o.remix ? "1" : "0") +
               "\r\n[DirectSound]\r\nfEnable=0\r\n[DadoRez.DeviceInfo]\r\ndefault=" + o.setting + "\r\n");
    const WaveOutFeeding feeding = *ParseWaveOutFeeding(o.setting);
    lead_ = LeadFor(feeding, o.channels * o.bits / 8u, o.rate);
    ringFrames_ = Frame{feeding.headers} * lead_.framesPerHeader;
    test_hooks::HoldOutputFeeders(true);
  }
  void TearDown() override {
    test_hooks::HoldOutputFeeders(false);
    platform::test_hooks::SetNullAudioRate(44100);
    OutputDriversTest::TearDown();
  }

  WAVEFORMATEX Format() const {
    const Output& o = GetParam();
    return PcmFormat(o.rate, o.channels, o.bits);
  }

  // A sound of `ms` on a channel of its own, not yet written.
  void Make(Sound& sound, std::uint32_t ms) {
    const WAVEFORMATEX format = Format();
    sound.channel = Open(format);
    ASSERT_NE(sound.channel, nullptr);
    sound.bytes.resize(std::size_t{format.nSamplesPerSec} * ms / 1000 * format.nBlockAlign);
    for (std::size_t i = 0; i < sound.bytes.size(); ++i) sound.bytes[i] = static_cast<std::uint8_t>(17 + i * 31 % 200);
    sound.header.lpData = reinterpret_cast<LPSTR>(sound.bytes.data());
    sound.header.dwBufferLength = static_cast<DWORD>(sound.bytes.size());
    ASSERT_EQ(dadoRezPrepareHeader(sound.channel, &sound.header, sizeof sound.header), MMSYSERR_NOERROR);
  }

  // The device holds its write-ahead in whole headers, or the whole ring
  // beyond the header it plays.
  void ExpectWriteAhead(const std::string& when) {
    if (seen_.stopped) return;
    const Frame header = lead_.framesPerHeader;
    const Frame wanted = (seen_.play + static_cast<Frame>(lead_.leadFrames) + header - 1) / header * header;
    const Frame most = seen_.play / header * header + ringFrames_;
    EXPECT_GE(seen_.write, std::min(wanted, most)) << when << ": played " << seen_.play << ", written " << seen_.write;
  }

  DevicePositions seen_;
  WatchedDrivers watched_{drivers_, seen_};
  WaveOutLead lead_{};
  Frame ringFrames_ = 0;
};

// Frames the device plays between passes, at 44,100 Hz: from a few to more
// than any ring here.
constexpr std::uint32_t kSteps[] = {1024, 441, 2048, 300, 9000, 4096, 7, 999, 12000, 6000};
constexpr int kStepsPlayed = 60;

struct Playing {
  const char* name;
  // Before device step i, with the sound written and a second one made.
  std::function<void(Sound& first, Sound& second, int i)> before;
  // The feeder keeps the device fed; else only the player's calls do.
  bool feederRuns = true;
};

TEST_P(WaveOutWriteAheadTest, AfterEveryPassAndCallTheDeviceHoldsItsWriteAhead) {
  const Playing playings[] = {
      {"one sound through", [](Sound&, Sound&, int) {}},
      {"paused and restarted",
       [](Sound& first, Sound&, int i) {
         if (i == 10) dadoRezPause(first.channel);
         if (i == 14) dadoRezRestart(first.channel);
       }},
      {"paused and restarted every fifth step",
       [](Sound& first, Sound&, int i) {
         if (i % 5 != 3) return;
         dadoRezPause(first.channel);
         dadoRezRestart(first.channel);
       }},
      {"played twice as fast, then half as fast",
       [](Sound& first, Sound&, int i) {
         if (i == 8) dadoRezSetPlaybackRate(first.channel, 0x20000);
         if (i == 30) dadoRezSetPlaybackRate(first.channel, 0x8000);
       }},
      {"joined by a second sound, the first reset",
       [](Sound& first, Sound& second, int i) {
         if (i == 6) second.Write();
         if (i == 12) dadoRezReset(first.channel);
       }},
      {"reset and written again",
       [](Sound& first, Sound&, int i) {
         if (i == 9) dadoRezReset(first.channel);
         if (i == 11) first.Write();
       }},
      {"turned down and up",
       [](Sound& first, Sound&, int i) {
         if (i % 4 == 0) dadoRezSetGain(first.channel, i % 8 == 0 ? 0x8000 : 0x10000);
       }},
      {"a second sound written again at every step, no feeder",
       [](Sound&, Sound& second, int) {
         dadoRezReset(second.channel);
         second.Write();
       },
       false},
      {"paused and restarted at every step, no feeder",
       [](Sound& first, Sound&, int) {
         dadoRezPause(first.channel);
         dadoRezRestart(first.channel);
       },
       false},
  };
  const std::uint32_t rate = GetParam().rate;
  for (const Playing& playing : playings) {
    SCOPED_TRACE(playing.name);
    {
      Sound first;
      Sound second;
      Make(first, 3000);
      Make(second, 300);
      ASSERT_FALSE(HasFatalFailure());
      ASSERT_EQ(first.Write(), MMSYSERR_NOERROR);
      for (int i = 0; i < kStepsPlayed && !HasFailure(); ++i) {
        if (playing.feederRuns) playing.before(first, second, i);
        platform::test_hooks::RenderNullAudio(kSteps[i % std::size(kSteps)] * rate / 44100 + 1);
        platform::test_hooks::WaitForWaveCallbacks();
        if (playing.feederRuns) {
          test_hooks::RunOutputFeedersOnce();
          ExpectWriteAhead("after pass " + std::to_string(i));
        } else {
          playing.before(first, second, i);
          ExpectWriteAhead("after call " + std::to_string(i));
        }
      }
    }
    seen_ = DevicePositions{};
  }
}

std::string OutputName(const ::testing::TestParamInfo<Output>& info) {
  const Output& o = info.param;
  std::string name =
      std::to_string(o.rate) + (o.channels == 2 ? "Stereo" : "Mono") + std::to_string(o.bits) + "Setting";
  for (const char* at = o.setting; *at != '\0'; ++at) {
    if (*at >= '0' && *at <= '9') name += *at;
    if (*at == ',') name += '_';
  }
  return name + (o.remix ? "" : "NoRemix");
}

// The settings where the write-ahead is half the ring (8-bit stereo cuts
// its headers to 1,020 frames), raised from 0, the whole ring, and more
// than the ring.
INSTANTIATE_TEST_SUITE_P(Settings, WaveOutWriteAheadTest,
                         ::testing::Values(Output{"4, 1023, 2048", 22050, 2, 8, true},
                                           Output{"4, 1023, 2048", 22050, 2, 8, false},
                                           Output{"16, 1024, 0", 22050, 1, 8, true},
                                           Output{"4, 1024, 4096", 44100, 2, 16, true},
                                           Output{"2, 1024, 4096", 22050, 1, 8, true}),
                         OutputName);

}  // namespace write_ahead_test
}  // namespace vorlak::audio::drivers::test_support
