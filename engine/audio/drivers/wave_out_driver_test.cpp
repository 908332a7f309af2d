// The waveOut driver's settings and its ring, on the null device.
#include <algorithm>
#include <functional>
#include <iterator>

#include "audio/drivers/drivers_test_support.h"
#include "audio/drivers/wave_out_driver.h"
#include "audio/mixer/mixer_state.h"
#include "audio/mixer/pcm_format.h"
#include "platform/testing/audio.h"

namespace vorlak::audio::drivers::test_support {
namespace {

TEST(WaveOutFeedingTest, ParsesTheDeviceValue) {
  struct Case {
    const char* text;
    bool parses;
    WaveOutFeeding expected;
  };
  const Case cases[] = {
      {"8, 2048, 8192", true, {8, 2048, 8192, 0, 0, 0}},
      {"8;2048:8192,,1024", true, {8, 2048, 8192, 1024, 0, 0}},
      {" 4 , 512 , 1024 , 0 , 22050 , 16", true, {4, 512, 1024, 0, 22050, 16}},
      {"4,512,1024,0,32000,12", true, {4, 512, 1024, 0, 0, 0}},  // neither a rate nor a size of ours
      {"4,512", false, {}},
      {"4 512 1024", false, {}},  // numbers need separators
      {"not a number", false, {}},
      {"0,512,1024", false, {}},             // no headers
      {"4,7,1024", false, {}},               // a header below one kernel granule
      {"-4,512,1024", false, {}},
      {"4,512,-1", false, {}},
      {"4,512,1024,-5", false, {}},
      {"65536,65536,1024", false, {}},       // a ring beyond any memory
      {"99999999999,99999999999,1", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<WaveOutFeeding> parsed = ParseWaveOutFeeding(c.text);
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (!parsed) continue;
    EXPECT_EQ(parsed->headers, c.expected.headers);
    EXPECT_EQ(parsed->framesPerHeader, c.expected.framesPerHeader);
    EXPECT_EQ(parsed->writeAheadFrames, c.expected.writeAheadFrames);
    EXPECT_EQ(parsed->initialCommitFrames, c.expected.initialCommitFrames);
    EXPECT_EQ(parsed->onlyRate, c.expected.onlyRate);
    EXPECT_EQ(parsed->onlyBits, c.expected.onlyBits);
  }
}

// The write-ahead is a minimum: the device is kept at least a header and
// the feeder's answer (40 ms) ahead; the feeder wakes when a header back
// leaves the device half its lead, or a header and the answer if that is
// more, and on its own when the device is down to the answer.
TEST(WaveOutLeadTest, TheWriteAheadIsRaisedToWhatTheFeederCanKeep) {
  struct Case {
    const char* setting;
    std::uint32_t frameBytes;
    std::uint32_t rate;
    WaveOutLead expected;
  };
  const Case cases[] = {
      {"16, 1024, 4096", 4, 44100, {1024, 4096, 2788, 1764}},
      {"16, 1024, 4096", 1, 22050, {1024, 4096, 2048, 882}},
      {"8, 2048, 8192", 4, 44100, {2048, 8192, 4096, 1764}},
      {"32, 256, 1024", 2, 11025, {256, 1024, 697, 441}},
      {"16, 1024, 2028", 2, 44100, {1024, 2788, 2788, 1764}},  // 46 ms raised to 63
      {"16, 1024, 512", 4, 44100, {1024, 2788, 2788, 1764}},
      {"16, 1024, 0", 2, 22050, {1024, 1906, 1906, 882}},    // would never play
      {"6, 1023, 2048", 2, 22050, {1020, 2048, 1902, 882}},  // whole granules of 8-bit stereo
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " at " + std::to_string(c.rate) + " Hz, " + std::to_string(c.frameBytes) +
                 "-byte frames");
    const WaveOutLead lead = LeadFor(*ParseWaveOutFeeding(c.setting), c.frameBytes, c.rate);
    EXPECT_EQ(lead.framesPerHeader, c.expected.framesPerHeader);
    EXPECT_EQ(lead.leadFrames, c.expected.leadFrames);
    EXPECT_EQ(lead.wakeMarkFrames, c.expected.wakeMarkFrames);
    EXPECT_EQ(lead.answerFrames, c.expected.answerFrames);
  }
}

// What the last feed told the mixer.
struct Feed {
  Frame play = -1;
  Frame write = -1;
};

class WaveOutDriverTest : public OutputDriversTest {
 protected:
  // The feeds come from the feeder thread; each turn waited for orders them.
  static void CountFeed(void* user, Frame play, Frame write) {
    ++*static_cast<int*>(user);
    lastFeed_ = {play, write};
  }
  static inline Feed lastFeed_;

  static PCMWAVEFORMAT Pcm(WORD channels, WORD bits) { return mixer::PcmFormat(channels, 22050, bits); }

  // Frames of the writable region from the position; -1 when refused.
  static std::int64_t RegionFrames(mixer::OutputDriver& driver, Frame position, MMRESULT* result = nullptr) {
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstFrames = 0;
    std::uint32_t secondFrames = 0;
    const MMRESULT taken = driver.GetWritableRegion(position, &first, &firstFrames, &second, &secondFrames);
    if (result != nullptr) *result = taken;
    if (taken != MMSYSERR_NOERROR) return -1;
    driver.ReleaseRegion();
    return std::int64_t{firstFrames} + secondFrames;
  }
};

TEST_F(WaveOutDriverTest, SettingsNameTheDeviceOrFallBackToTheDefault) {
  WriteSettings(
      "[DadoRez.DeviceInfo]\r\n"
      "\"Headphones\"=NOT SUPPORTED\r\n"
      "'Null'=6, 1023, 2048, 512\r\n"
      "\"Speakers\"=garbage\r\n"
      "default=8, 2048, 8192\r\n");
  // Speakers: its own value does not parse, the default does.
  WaveOutDriver speakers(0);
  ASSERT_TRUE(speakers.usable());
  EXPECT_EQ(speakers.feeding().headers, 8u);
  EXPECT_EQ(speakers.feeding().framesPerHeader, 2048u);
  EXPECT_EQ(speakers.feeding().writeAheadFrames, 8192u);
  std::uint32_t latency = 0;
  ASSERT_EQ(speakers.GetOutputLatency(Pcm(2, 16), &latency), MMSYSERR_NOERROR);
  EXPECT_EQ(latency, 8192u * 1000 / 22050);
  // Not supported, whatever the letters' case.
  EXPECT_FALSE(WaveOutDriver(1).usable());

  // The null device: 1,023 frames of 8-bit stereo are cut to whole 8-byte
  // granules, 1,020 frames per header.
  WaveOutDriver null(NullDevice());
  ASSERT_TRUE(null.usable());
  EXPECT_EQ(null.feeding().initialCommitFrames, 512u);
  int feeds = 0;
  ASSERT_EQ(null.OpenOutput(Pcm(2, 8), &CountFeed, &feeds), MMSYSERR_NOERROR);
  EXPECT_EQ(null.OpenOutput(Pcm(2, 8), &CountFeed, &feeds), MMSYSERR_ERROR);  // open already
  EXPECT_EQ(RegionFrames(null, 0), 6 * 1020);
  ASSERT_EQ(null.CloseOutput(), MMSYSERR_NOERROR);
  EXPECT_EQ(null.CloseOutput(), MMSYSERR_NODRIVER);
}

TEST_F(WaveOutDriverTest, RefusedDeviceGoesStraightToTheWaveDevice) {
  StartMixer(std::string(kWideOutput) + "[DirectSound]\r\nfEnable=0\r\n[DadoRez.DeviceInfo]\r\ndefault=not supported\r\n");
  struct {
    WAVEOUTCAPSA caps;
    DWORD extra[3];
  } answer{};
  ASSERT_EQ(dadoRezGetDevCaps(NullDevice(), &answer, 64), MMSYSERR_NOERROR);
  EXPECT_EQ(answer.caps.dwSupport & kDadoRezCapsMixed, 0u);
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  EXPECT_TRUE(mixer::Mixer().devices.empty());  // the refusing driver left no device behind
  EXPECT_EQ(dadoRezSetGain(channel, 0x8000), MMSYSERR_NOTSUPPORTED);  // only a real device under it
}

TEST_F(WaveOutDriverTest, RegionsStayInsideTheRingAndTheMarkIsKeptRight) {
  WriteSettings("[DadoRez.DeviceInfo]\r\ndefault=4, 1024, 2048\r\n");
  WaveOutDriver driver(NullDevice());
  int feeds = 0;
  ASSERT_EQ(driver.OpenOutput(Pcm(2, 16), &CountFeed, &feeds), MMSYSERR_NOERROR);
  // Nothing out: giving back is refused, and changes nothing.
  EXPECT_EQ(driver.ReleaseRegion(), MMSYSERR_ERROR);
  EXPECT_EQ(RegionFrames(driver, 0), 4096);
  // From inside a header: up to one ring past the write position, not round
  // onto the frames at the write position that the device has yet to take.
  EXPECT_EQ(RegionFrames(driver, 300), 4096 - 300);
  MMRESULT refused = 0;
  EXPECT_EQ(RegionFrames(driver, 4096, &refused), -1);  // a whole ring beyond the write position
  EXPECT_EQ(refused, MMSYSERR_ERROR);

  // Playing: the start hands the write-ahead to the device.
  ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
  EXPECT_GE(feeds, 1);
  Frame play = -1;
  Frame write = -1;
  ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
  EXPECT_EQ(play, 0);
  EXPECT_EQ(write, 2048);
  EXPECT_EQ(RegionFrames(driver, 0, &refused), -1);  // before the write position
  EXPECT_EQ(RegionFrames(driver, 2048), 2048);       // the two headers not with the device
  {
    // A region out blocks the stop, a second region and the commit.
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstFrames = 0;
    std::uint32_t secondFrames = 0;
    ASSERT_EQ(driver.GetWritableRegion(2048, &first, &firstFrames, &second, &secondFrames), MMSYSERR_NOERROR);
    EXPECT_EQ(driver.GetWritableRegion(2048, &first, &firstFrames, &second, &secondFrames), MMSYSERR_ERROR);
    EXPECT_EQ(driver.StopOutput(), MMSYSERR_ERROR);
    ASSERT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
  }
  // The device plays a header; the feeder hands on the next.
  platform::test_hooks::RenderNullAudio(2 * 1024 * 2);  // 22,050 Hz frames at 44,100 Hz
  platform::test_hooks::WaitForWaveCallbacks();
  test_hooks::RunOutputFeedersOnce();
  ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
  EXPECT_EQ(play, 2048);
  EXPECT_EQ(write, 4096);
  EXPECT_EQ(lastFeed_.play, 2048);  // the mixer was told
  EXPECT_EQ(lastFeed_.write, 4096);
  ASSERT_EQ(driver.StopOutput(), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
  EXPECT_EQ(play, 0);
  EXPECT_EQ(write, 0);
}

// A header the device gave back goes to it again only once the mixer has
// rendered it anew: a ring not much longer than the write-ahead would
// otherwise play, a lap later, what it played there a ring before.
TEST_F(WaveOutDriverTest, AHeaderGoesBackToTheDeviceOnlyRenderedAnew) {
  WriteSettings("[DadoRez.DeviceInfo]\r\ndefault=4, 1024, 2048\r\n");
  test_hooks::HoldOutputFeeders(true);  // positions are read here, nowhere else
  WaveOutDriver driver(NullDevice());
  int feeds = 0;
  ASSERT_EQ(driver.OpenOutput(Pcm(2, 16), &CountFeed, &feeds), MMSYSERR_NOERROR);
  // The ring is silent after the open: its first lap is the device's.
  ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
  const auto positions = [&driver] {
    Frame play = -1;
    Frame write = -1;
    EXPECT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
    return std::pair{play, write};
  };
  const auto playHeader = [] {
    platform::test_hooks::RenderNullAudio(2 * 1024);  // 22,050 Hz frames at 44,100 Hz
    platform::test_hooks::WaitForWaveCallbacks();
  };
  EXPECT_EQ(positions(), std::pair(Frame{0}, Frame{2048}));
  playHeader();
  EXPECT_EQ(positions(), std::pair(Frame{1024}, Frame{3072}));
  playHeader();
  EXPECT_EQ(positions(), std::pair(Frame{2048}, Frame{4096}));
  // The first header, back since the device played 0 to 1,024, would play
  // 4,096 to 5,120 next: not before the mixer rendered it.
  playHeader();
  EXPECT_EQ(positions(), std::pair(Frame{3072}, Frame{4096}));
  void* first = nullptr;
  void* second = nullptr;
  std::uint32_t firstFrames = 0;
  std::uint32_t secondFrames = 0;
  ASSERT_EQ(driver.GetWritableRegion(4096, &first, &firstFrames, &second, &secondFrames), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
  driver.RenderedUpTo(4096 + firstFrames + secondFrames);
  EXPECT_EQ(positions(), std::pair(Frame{3072}, Frame{5120}));
  ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
  test_hooks::HoldOutputFeeders(false);
}

// On a busy machine a device may play all it was handed before the notices
// of its headers coming back are delivered, and its feeder may read it dry
// meanwhile. Once the notices come, the mixer renders the headers anew and
// the device plays on: every frame of the sound, in order, only silence
// between.
TEST_F(WaveOutDriverTest, ADeviceDryBeforeItsHeadersCameBackPlaysOnOnceTheyDo) {
  StartMixer(std::string(kWideOutput) +
             "[DirectSound]\r\nfEnable=0\r\n[DadoRez.DeviceInfo]\r\ndefault=4, 1024, 2048\r\n");
  test_hooks::HoldOutputFeeders(true);
  HWMIX channel = Open(Stereo16());
  ASSERT_NE(channel, nullptr);
  constexpr std::uint32_t kFrames = 16384;
  std::vector<std::int16_t> tone = Tone(kFrames);
  const std::vector<std::int16_t> original = tone;
  platform::test_hooks::TakeNullAudio();
  WAVEHDR header;
  Write(channel, header, tone);
  // The device has three headers (the lead is 2,788 frames at 44,100 Hz);
  // it plays them and the one its feeder hands on, and nothing comes back.
  platform::test_hooks::HoldWaveCallbacks(true);
  for (int round = 0; round < 2; ++round) {
    platform::test_hooks::RenderNullAudio(4096);
    test_hooks::RunOutputFeedersOnce();
  }
  platform::test_hooks::HoldWaveCallbacks(false);
  PlayUntilDone(channel, 4 * kFrames);
  EXPECT_EQ(Messages().Of(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  std::vector<std::int16_t> sounding;
  std::copy_if(played.begin(), played.end(), std::back_inserter(sounding), [](std::int16_t s) { return s != 0; });
  EXPECT_TRUE(sounding == original) << sounding.size() / 2 << " frames sounded of " << kFrames;
  dadoRezReset(channel);
  ASSERT_EQ(dadoRezUnprepareHeader(channel, &header, sizeof header), MMSYSERR_NOERROR);
  test_hooks::HoldOutputFeeders(false);
}

// The device gets the raised lead from the start, and its latency says so;
// a write-ahead of 0 plays like any other too short.
TEST_F(WaveOutDriverTest, TheDeviceIsHandedTheRaisedLead) {
  struct Case {
    const char* setting;
    Frame written;            // after the start: whole headers up to the lead
    std::uint32_t latencyMs;  // the lead
  };
  const Case cases[] = {
      {"16, 256, 2048", 2048, 92},
      {"16, 256, 512", 1280, 51},  // raised to 1,138 frames
      {"16, 256, 0", 1280, 51},
  };
  test_hooks::HoldOutputFeeders(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    WriteSettings(std::string("[DadoRez.DeviceInfo]\r\ndefault=") + c.setting + "\r\n");
    WaveOutDriver driver(NullDevice());
    std::uint32_t latency = 0;
    ASSERT_EQ(driver.GetOutputLatency(Pcm(2, 16), &latency), MMSYSERR_NOERROR);
    EXPECT_EQ(latency, c.latencyMs);
    int feeds = 0;
    ASSERT_EQ(driver.OpenOutput(Pcm(2, 16), &CountFeed, &feeds), MMSYSERR_NOERROR);
    ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
    Frame play = -1;
    Frame write = -1;
    ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
    EXPECT_EQ(write, c.written);
    ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
  }
  test_hooks::HoldOutputFeeders(false);
}

// A header coming back wakes the feeder once the device holds no more than
// the wake mark; the headers back before that do not.
TEST_F(WaveOutDriverTest, AHeaderBackWakesTheFeederAtTheWakeMark) {
  // 2,048 frames ahead at 22,050 Hz; the mark is 1,138 frames (a header
  // of 256 and the feeder's answer of 882), more than half the lead.
  WriteSettings("[DadoRez.DeviceInfo]\r\ndefault=16, 256, 2048\r\n");
  test_hooks::HoldOutputFeeders(true);
  WaveOutDriver driver(NullDevice());
  int feeds = 0;
  ASSERT_EQ(driver.OpenOutput(Pcm(2, 16), &CountFeed, &feeds), MMSYSERR_NOERROR);
  ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
  test_hooks::RunOutputFeedersOnce();  // the start's pass
  const auto headerBack = [] {
    platform::test_hooks::RenderNullAudio(2 * 256);  // 22,050 Hz frames at 44,100 Hz
    platform::test_hooks::WaitForWaveCallbacks();
    return test_hooks::OnlyOutputFeederSleep()->wakeAsked;
  };
  EXPECT_FALSE(headerBack()) << "1,792 frames left";
  EXPECT_FALSE(headerBack()) << "1,536 frames left";
  EXPECT_FALSE(headerBack()) << "1,280 frames left";
  EXPECT_TRUE(headerBack()) << "1,024 frames left";
  // Its pass hands the device the lead again, and the mark moves with it.
  test_hooks::RunOutputFeedersOnce();
  Frame play = -1;
  Frame write = -1;
  ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
  EXPECT_EQ(write, 1024 + 2048);
  EXPECT_FALSE(headerBack()) << "1,792 frames left";
  EXPECT_FALSE(headerBack()) << "1,536 frames left";
  ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
  test_hooks::HoldOutputFeeders(false);
}

// Calls the driver refuses, and a stop, change nothing of what the device
// is handed: after any of them, a ring written whole before the start and
// a pass of the feeder once the device has played two headers' worth leave
// the device at least the write-ahead, in whole headers, ahead. The header
// at the write position is the one the device played there a ring before,
// so it goes once the feed has rendered it anew, as the mixer's does.
TEST_F(WaveOutDriverTest, RefusedCallsAndAStopLeaveTheDeviceItsWriteAhead) {
  // Four headers of 1,020 frames (8-bit stereo), 2,048 frames ahead.
  WriteSettings("[DadoRez.DeviceInfo]\r\ndefault=4, 1023, 2048\r\n");
  test_hooks::HoldOutputFeeders(true);
  // The mixer's part in a feed: the ring rendered from the write position on.
  struct RenderingFeed {
    static void Run(void* user, Frame play, Frame write) {
      lastFeed_ = {play, write};
      auto& driver = *static_cast<WaveOutDriver*>(user);
      void* first = nullptr;
      void* second = nullptr;
      std::uint32_t firstFrames = 0;
      std::uint32_t secondFrames = 0;
      if (driver.GetWritableRegion(write, &first, &firstFrames, &second, &secondFrames) != MMSYSERR_NOERROR) return;
      ASSERT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
      driver.RenderedUpTo(write + firstFrames + secondFrames);
    }
  };
  const auto takeRegion = [](WaveOutDriver& driver, Frame position) {
    void* first = nullptr;
    void* second = nullptr;
    std::uint32_t firstFrames = 0;
    std::uint32_t secondFrames = 0;
    EXPECT_EQ(driver.GetWritableRegion(position, &first, &firstFrames, &second, &secondFrames), MMSYSERR_NOERROR);
    return Frame{firstFrames} + secondFrames;
  };
  const auto refusedRelease = [](WaveOutDriver& driver) { EXPECT_EQ(driver.ReleaseRegion(), MMSYSERR_ERROR); };
  struct Case {
    const char* name;
    bool whilePlaying;  // right after the start, else before it
    std::function<void(WaveOutDriver&)> run;
  };
  const Case cases[] = {
      {"nothing", false, [](WaveOutDriver&) {}},
      {"a release with no region out", false, refusedRelease},
      {"a release with no region out", true, refusedRelease},
      {"a region a whole ring beyond the write position", true,
       [](WaveOutDriver& driver) { EXPECT_EQ(RegionFrames(driver, 3 * 1020 + 4 * 1020), -1); }},
      {"a stop while a region is out", true,
       [&takeRegion](WaveOutDriver& driver) {
         takeRegion(driver, 3 * 1020);
         EXPECT_EQ(driver.StopOutput(), MMSYSERR_ERROR);
         EXPECT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
       }},
      {"a start, a header played and a stop", false,
       [](WaveOutDriver& driver) {
         ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
         platform::test_hooks::RenderNullAudio(2 * 1020);  // 22,050 Hz frames at 44,100 Hz
         platform::test_hooks::WaitForWaveCallbacks();
         test_hooks::RunOutputFeedersOnce();
         ASSERT_EQ(driver.StopOutput(), MMSYSERR_NOERROR);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.whilePlaying ? " while playing" : " before the start"));
    WaveOutDriver driver(NullDevice());
    ASSERT_EQ(driver.OpenOutput(Pcm(2, 8), &RenderingFeed::Run, &driver), MMSYSERR_NOERROR);
    if (!c.whilePlaying) c.run(driver);
    const Frame ring = takeRegion(driver, 0);
    EXPECT_EQ(ring, 4 * 1020);
    ASSERT_EQ(driver.ReleaseRegion(), MMSYSERR_NOERROR);
    driver.RenderedUpTo(ring);
    ASSERT_EQ(driver.StartOutput(), MMSYSERR_NOERROR);
    if (c.whilePlaying) c.run(driver);
    platform::test_hooks::RenderNullAudio(2 * 2048);
    platform::test_hooks::WaitForWaveCallbacks();
    lastFeed_ = {};
    test_hooks::RunOutputFeedersOnce();
    // What the pass left the device, as the mixer was last told and as read.
    EXPECT_EQ(lastFeed_.play, 2048);
    EXPECT_EQ(lastFeed_.write, 5 * 1020) << "the write-ahead is 2,048 frames";
    Frame play = -1;
    Frame write = -1;
    ASSERT_EQ(driver.GetOutputPosition(&play, &write), MMSYSERR_NOERROR);
    EXPECT_EQ(play, 2048);
    EXPECT_EQ(write, 5 * 1020);
    ASSERT_EQ(driver.CloseOutput(), MMSYSERR_NOERROR);
  }
  test_hooks::HoldOutputFeeders(false);
}

}  // namespace
}  // namespace vorlak::audio::drivers::test_support
