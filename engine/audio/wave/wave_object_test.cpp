// Wave objects played through the mixer into the test output driver: what
// the listener hears is compared sample for sample with the decoded sound.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "audio/decode/memory_sound.h"
#include "audio/mixer/mixer_test_support.h"
#include "audio/wave/wave_object.h"
#include "platform/testing/clock.h"
#include "res/res_test_support.h"
#include "sound_writer.h"

namespace vorlak::audio::wave {
namespace {

constexpr std::uint32_t kRate = 11025;

std::vector<std::int16_t> Tone(std::size_t frames) {
  std::vector<std::int16_t> tone(frames);
  for (std::size_t i = 0; i < frames; ++i)
    tone[i] = static_cast<std::int16_t>(9000 * std::sin(static_cast<double>(i) * 0.013) + (i % 13) * 40 + 9500);  // never 0, so silence tells
  return tone;
}

std::vector<std::uint8_t> Written(const sndw::WaveParts& parts) {
  const auto bytes = sndw::WriteWave(parts);
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(std::vector<std::uint8_t>{});
}

// The sound's frames as its decoder gives them.
std::vector<std::int16_t> Decoded(const std::vector<std::uint8_t>& resource) {
  decode::MemorySound sound;
  EXPECT_EQ(decode::OpenMemorySound(resource, nullptr, sound), 0);
  const std::uint32_t frames = sound.container.header.frames;
  std::vector<std::int16_t> samples(std::size_t{frames} * sound.format.channels);
  std::vector<std::uint8_t> state(sound.stateSize);
  EXPECT_EQ(sound.decoder->Decode(samples.data(), frames, 0, state.empty() ? nullptr : state.data()), 0);
  if (sound.nativeOrder == 0) {
    for (std::int16_t& sample : samples) {
      const auto raw = static_cast<std::uint16_t>(sample);
      sample = static_cast<std::int16_t>((raw >> 8) | (raw << 8));
    }
  }
  return samples;
}

struct Heard {
  std::uint16_t code;
  std::uint16_t value;
  std::string text;
  bool operator==(const Heard&) const = default;
};
void PrintTo(const Heard& heard, std::ostream* out) {
  *out << "{" << heard.code << ", " << heard.value << ", \"" << heard.text << "\"}";
}

void Listen(AOBJ, const AudioNotification* notification, std::uintptr_t userData) {
  std::string text;
  if (notification->text != nullptr) text.assign(notification->text, notification->value);
  reinterpret_cast<std::vector<Heard>*>(userData)->push_back({notification->code, notification->value, text});
}

class WaveObjectTest : public mixer::test_support::MixerTest {
 protected:
  void TearDown() override {
    audioTerm();
    for (MemHandle handle : handles_) memFreeHandle(handle);
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
    resTerm();
    MixerTest::TearDown();
  }

  // Starts the manager and a mono 16-bit mixer at kRate, with more
  // settings when given.
  void Begin(const std::string& settings = "") {
    WriteSettings("[DadoRez]\r\nulFrameRate=11025\r\nuSampleSize=16\r\n" + settings);
    Start();
    StartMixer();
    ASSERT_EQ(resInit(), 0);
  }

  AOBJ FromMemory(const std::vector<std::uint8_t>& resource) {
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(resource.size()));
    std::memcpy(memGetPointer(handle), resource.data(), resource.size());
    handles_.push_back(handle);
    return audioNewFromHandle(handle);
  }

  AOBJ Streamed(const std::vector<std::uint8_t>& resource, std::uint32_t headMs) {
    if (archive_ != 0) resCloseArchive(std::exchange(archive_, 0), 0, 1);
    const res::test_support::Bytes archive = res::test_support::BuildArchive({{"tWAV", 1, "", {resource.begin(), resource.end()}}});
    WriteHost("ram/SOUNDS.VLK", std::string(archive.begin(), archive.end()));
    archive_ = resOpenArchive(FileSpec("R:\\SOUNDS.VLK"), 1);
    EXPECT_NE(archive_, 0);
    return audioNewStreamed(resFindById(res::test_support::kWav, 1, archive_), headMs);
  }

  AudioErr OpenAndPlay(AOBJ object) {
    if (const AudioErr error = audioOpen(object, 0)) return error;
    return audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&heard_));
  }

  // The device takes frames in steps with the clock following; after each
  // the refill thread and the channel's completions get their turn.
  void Run(std::uint32_t frames, std::uint32_t step = 700) {
    for (std::uint32_t done = 0; done < frames; done += step) {
      const std::uint32_t now = std::min(step, frames - done);
      driver().Commit(now);
      clockFrames_ += now;
      platform::test_hooks::AdvanceClock(static_cast<std::uint32_t>(clockFrames_ * 1000 / kRate - clockMs_));
      clockMs_ = clockFrames_ * 1000 / kRate;
      osSleep(0);
      if (afterStep_) afterStep_();
    }
  }

  // Where the sound starts in what was committed: the mixer places a
  // channel a calibrated margin after the write position.
  static std::size_t Lead(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& expected) {
    std::size_t lead = 0;
    while (lead < out.size() && out[lead] == 0) ++lead;
    std::size_t first = 0;
    while (first < expected.size() && expected[first] == 0) ++first;
    return lead - first;
  }

  // Every expected frame in order, then silence.
  static void ExpectHeard(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& expected) {
    const std::size_t lead = Lead(out, expected);
    ASSERT_GE(out.size(), lead + expected.size());
    int mismatches = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (out[lead + i] != expected[i] && ++mismatches < 5)
        ADD_FAILURE() << "frame " << i << ": " << out[lead + i] << " != " << expected[i];
    }
    EXPECT_EQ(mismatches, 0);
    for (std::size_t i = lead + expected.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "after the end, " << i;
  }

  static WaveAudioObject& Wave(AOBJ object) { return *static_cast<WaveAudioObject*>(FindObject(object)); }

  std::vector<Heard> heard_;
  std::function<void()> afterStep_;
  std::uint64_t clockFrames_ = 0;
  std::uint64_t clockMs_ = 0;

 private:
  std::vector<MemHandle> handles_;
  ResArchive archive_ = 0;
};

const Heard kStarted{kAudioStarted, 0, ""};
const Heard kEnded{kAudioFinished, 0, ""};

// Longer than the three seconds kept queued, so the refill thread feeds the
// channel while it plays; from memory and from the archive, with and
// without a head decoded in advance.
TEST_F(WaveObjectTest, PlaysEveryDecodedFrameFromMemoryAndFromTheArchive) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(4 * kRate + 123);
  const std::vector<std::uint8_t> pcm = Written(sndw::Pcm16Sound(kRate, 1, tone));
  const std::vector<std::uint8_t> adpcm = Written(sndw::AdpcmSound(kRate, 1, tone, 1000));
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& resource;
    bool streamed;
    std::uint32_t headMs;
    std::uint32_t headFrames;
  };
  const Case cases[] = {
      {"pcm in memory", pcm, false, 0, static_cast<std::uint32_t>(tone.size())},
      {"adpcm in memory", adpcm, false, 0, 0},
      {"pcm streamed, no head", pcm, true, 0, 0},
      {"pcm streamed, 1 ms head", pcm, true, 1, 2048},
      {"adpcm streamed, 500 ms head", adpcm, true, 500, 5512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int16_t> expected = Decoded(c.resource);
    ASSERT_EQ(expected.size(), tone.size());
    const AOBJ object = c.streamed ? Streamed(c.resource, c.headMs) : FromMemory(c.resource);
    ASSERT_NE(object, nullptr) << audioGetError();
    EXPECT_EQ(Wave(object).HeadFrames(), c.headFrames);
    const auto lengthMs = static_cast<std::int32_t>(FrameClock::ForRate(kRate).MsFromFrames(tone.size()));
    EXPECT_EQ(audioGetLength(object), lengthMs);
    heard_.clear();
    ASSERT_EQ(OpenAndPlay(object), 0);
    driver().committed.clear();

    // Until the last buffer is queued, three seconds stay queued however
    // the device takes them.
    std::uint32_t played = 0;
    afterStep_ = [&] {
      played += 700;
      if (played + Wave(object).TargetFrames() + 4096 < tone.size()) {
        EXPECT_GE(Wave(object).QueuedFrames(), Wave(object).TargetFrames()) << "after " << played;
      }
    };
    Run(2 * kRate);
    afterStep_ = nullptr;
    // The position follows the device, in milliseconds.
    const std::size_t lead = Lead(driver().Samples16(), expected);
    const double playedMs = (2.0 * kRate - static_cast<double>(lead)) * 1000 / kRate;
    EXPECT_NEAR(audioGetPosition(object), playedMs, 2.0);

    Run(3 * kRate);
    ExpectHeard(driver().Samples16(), expected);
    EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
    EXPECT_EQ(audioGetPosition(object), lengthMs);
    ASSERT_EQ(audioClose(object), 0);
    ASSERT_EQ(audioDispose(object), 0);
  }
}

// The frames a loop of count extra passes over [start, end) plays.
std::vector<std::int16_t> Looped(const std::vector<std::int16_t>& sound, std::uint32_t start, std::uint32_t end,
                                 std::uint32_t count) {
  std::vector<std::int16_t> out(sound.begin(), sound.begin() + end);
  for (std::uint32_t pass = 0; pass < count; ++pass) out.insert(out.end(), sound.begin() + start, sound.begin() + end);
  out.insert(out.end(), sound.begin() + end, sound.end());
  return out;
}

// A body that fits in the queue is repeated by the channel; a longer one is
// queued again for each pass; one without frames is no loop. The position
// stays inside the sound throughout.
TEST_F(WaveObjectTest, LoopsPlayTheirBodyTheAskedNumberOfTimes) {
  Begin();
  struct Case {
    const char* name;
    std::uint32_t frames;
    sndw::Loop inHeader;
    std::uint32_t setCount, setStartMs, setEndMs;  // audioSetLoop when setCount != 0
    std::uint32_t start, end, passes;             // what is heard
  };
  const Case cases[] = {
      {"short body from the header", 3000, {2, 1000, 2000}, 0, 0, 0, 1000, 2000, 2},
      {"body longer than the queue", 40000, {}, 1, 0, 3200, 0, FrameClock::ForRate(kRate).FramesFromMs(3200), 1},
      {"empty body in the header", 3000, {2, 1000, 1000}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int16_t> tone = Tone(c.frames);
    sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
    parts.loop = c.inHeader;
    const AOBJ object = FromMemory(Written(parts));
    ASSERT_NE(object, nullptr);
    if (c.setCount != 0) {
      ASSERT_EQ(audioSetLoop(object, static_cast<std::uint16_t>(c.setCount), c.setStartMs, c.setEndMs), 0);
    }
    heard_.clear();
    ASSERT_EQ(OpenAndPlay(object), 0);
    driver().committed.clear();
    const std::vector<std::int16_t> expected = Looped(tone, c.start, c.end, c.passes);
    std::uint32_t played = 0;
    afterStep_ = [&] {
      played += 700;
      const std::int32_t position = audioGetPosition(object);
      EXPECT_GE(position, 0);
      EXPECT_LE(position, audioGetLength(object));
    };
    Run(static_cast<std::uint32_t>(expected.size()) + kRate);
    afterStep_ = nullptr;
    ExpectHeard(driver().Samples16(), expected);
    EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
    ASSERT_EQ(audioClose(object), 0);
    ASSERT_EQ(audioDispose(object), 0);
  }
}

// Started again inside its body (the application went to the background
// and came back), a loop still plays the passes it has left; once it is
// over the position is where the sound is, so a later trip to the
// background goes on from the right frame. A body that fits in the queue
// is repeated by the channel, a longer one queued again for each pass.
TEST_F(WaveObjectTest, ALoopStartedAgainInsideItsBodyKeepsItsPlace) {
  Begin();
  struct Case {
    const char* name;
    std::uint32_t frames;
    sndw::Loop loop;
    std::vector<std::uint32_t> backgroundAt;  // frames heard when the trips begin
  };
  const Case cases[] = {
      {"repeated body, back in its first pass", 12000, {3, 2000, 4000}, {2500, 14000}},
      {"repeated body, back in its third pass", 12000, {3, 2000, 4000}, {8300, 14000}},
      {"repeated body, back twice inside it", 12000, {3, 2000, 4000}, {2500, 7100, 14000}},
      {"queued body, back in its second pass", 60000, {2, 1000, 41000}, {46000, 125000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::int16_t> tone = Tone(c.frames);
    sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
    parts.loop = c.loop;
    const AOBJ object = FromMemory(Written(parts));
    ASSERT_NE(object, nullptr);
    heard_.clear();
    ASSERT_EQ(OpenAndPlay(object), 0);
    driver().committed.clear();
    std::size_t looked = 0;
    std::uint32_t soundingFrames = 0;
    const auto sounding = [&] {
      const std::vector<std::uint8_t>& bytes = driver().committed;
      for (; looked + 1 < bytes.size(); looked += 2)
        if (bytes[looked] != 0 || bytes[looked + 1] != 0) ++soundingFrames;
      return soundingFrames;
    };
    for (const std::uint32_t at : c.backgroundAt) {
      // A sound that stopped sounding must fail the case, not hang it.
      for (int pass = 0; sounding() < at; ++pass) {
        ASSERT_LT(pass, 10000) << "the sound never reached frame " << at;
        Run(100, 100);
      }
      ASSERT_EQ(audioSetActive(0), 0);
      Run(2100);
      ASSERT_EQ(audioSetActive(1), 0);
    }
    const std::vector<std::int16_t> expected = Looped(tone, c.loop.start, c.loop.end, c.loop.count);
    Run(static_cast<std::uint32_t>(expected.size()) - c.backgroundAt.back() + kRate);

    std::vector<std::int16_t> heard;
    for (const std::int16_t sample : driver().Samples16())
      if (sample != 0) heard.push_back(sample);
    EXPECT_EQ(heard.size(), expected.size());
    const auto mismatch = std::mismatch(heard.begin(), heard.end(), expected.begin(), expected.end());
    EXPECT_TRUE(mismatch.first == heard.end() && mismatch.second == expected.end())
        << "first wrong frame " << (mismatch.first - heard.begin());
    EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
    EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
    ASSERT_EQ(audioClose(object), 0);
    ASSERT_EQ(audioDispose(object), 0);
  }
}

// A loop whose milliseconds fall on the same frame has no body to repeat.
TEST_F(WaveObjectTest, ALoopOfNoFramesIsRefused) {
  Begin();
  const AOBJ object = FromMemory(Written(sndw::Pcm16Sound(500, 1, Tone(500))));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(audioSetLoop(object, 2, 10, 11), kAudioErrBadLoop);
  EXPECT_EQ(audioSetLoop(object, 2, 10, 14), 0);
}

// Names are matched whole, in any case; playing from a cue reports the
// cues it passes with their names.
TEST_F(WaveObjectTest, SeeksToACueByItsWholeName) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(8000);
  sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
  parts.cues = {{0, "Intro"}, {3000, "Hit"}, {5000, "hitter"}};
  const AOBJ object = FromMemory(Written(parts));
  ASSERT_NE(object, nullptr);
  AudioRecord& wave = Wave(object);
  struct Lookup {
    const char* name;
    std::uint16_t length;
    AudioErr expected;
  };
  const Lookup lookups[] = {
      {"hi", 2, kAudioErrNoCue},       // not a prefix
      {"hitt", 4, kAudioErrNoCue},     // nor a longer name
      {"Hitter!", 6, 0},               // only the length given counts
      {"HIT", 3, 0},
  };
  for (const Lookup& l : lookups) {
    SCOPED_TRACE(l.name);
    EXPECT_EQ(wave.SeekToCue(l.name, l.length), l.expected);
  }
  EXPECT_EQ(audioGetPosition(object), static_cast<std::int32_t>(FrameClock::ForRate(kRate).MsFromFrames(3000)));

  ASSERT_EQ(OpenAndPlay(object), 0);
  Run(8000);
  ExpectHeard(driver().Samples16(), std::vector<std::int16_t>(tone.begin() + 3000, tone.end()));
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, {kAudioCue, 6, "hitter"}, kEnded}));

  // From the start, the cue at frame 0 comes as it starts.
  heard_.clear();
  ASSERT_EQ(audioSeek(object, 0), 0);
  ASSERT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&heard_)), 0);
  Run(10000);
  EXPECT_EQ(heard_, (std::vector<Heard>{{kAudioCue, 5, "Intro"}, kStarted, {kAudioCue, 3, "Hit"},
                                        {kAudioCue, 6, "hitter"}, kEnded}));
}

// A rate the device's base rate does not divide is replaced from the
// settings: always, or only when the device refuses it.
TEST_F(WaveObjectTest, TranslatesTheRateFromTheSettings) {
  const std::vector<std::int16_t> tone = Tone(4000);
  for (const bool onlyOnError : {false, true}) {
    SCOPED_TRACE(onlyOnError);
    Begin(std::string("[Audio]\r\nfTranslateWaveRateOnError=") + (onlyOnError ? "1" : "0") +
          "\r\n[Audio.WaveRateTranslations]\r\n11111=11025\r\n");
    const AOBJ object = FromMemory(Written(sndw::Pcm16Sound(11111, 1, tone)));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(OpenAndPlay(object), 0);
    Run(6000);
    const std::vector<std::int16_t> out = driver().Samples16();
    const auto sounding = std::count_if(out.begin(), out.end(), [](std::int16_t s) { return s != 0; });
    if (onlyOnError) {
      // The mixer takes 11,111 Hz and resamples it.
      EXPECT_LT(sounding, 3990);
    } else {
      ExpectHeard(out, tone);
    }
    audioTerm();
    dadoRezTerm();
    resTerm();
  }
}

TEST_F(WaveObjectTest, RefusesDataItCannotPlay) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(100);
  auto with = [&](auto change) {
    sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
    change(parts);
    return Written(parts);
  };
  std::vector<std::uint8_t> noData = Written(sndw::Pcm16Sound(kRate, 1, tone));
  // Rename the `Data` chunk: the container then ends without one.
  const auto data = std::search(noData.begin(), noData.end(), std::begin("Data"), std::end("Data") - 1);
  ASSERT_NE(data, noData.end());
  *data = 'X';
  struct Case {
    const char* name;
    std::vector<std::uint8_t> resource;
    AudioErr expected;
  };
  const Case cases[] = {
      {"no Data", noData, kAudioErrNotSound},
      {"unknown encoding", with([](sndw::WaveParts& p) { p.encoding = 9; }), kAudioErrUnsupported},
      {"three channels", with([](sndw::WaveParts& p) { p.channels = 3; }), kAudioErrUnsupported},
      {"rate 0", with([](sndw::WaveParts& p) { p.rate = 0; }), kAudioErrUnsupported},
      {"fewer samples than frames", with([](sndw::WaveParts& p) { p.frames = 101; }), kAudioErrNotSound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromMemory(c.resource), nullptr);
    EXPECT_EQ(audioGetError(), c.expected);
  }
  EXPECT_EQ(audioNewStreamed(0, 0), nullptr);
  EXPECT_NE(audioGetError(), 0);
  EXPECT_EQ(audio::State().objects, nullptr);
}

TEST_F(WaveObjectTest, SeekingPastTheEndStopsThereAndPlaysNothing) {
  Begin();
  const AOBJ object = FromMemory(Written(sndw::Pcm16Sound(kRate, 1, Tone(kRate))));
  ASSERT_NE(object, nullptr);
  // Far past the end too: the frame count must not wrap on the way.
  for (const std::uint32_t ms : {1500u, 0x7FFFFFFFu, 0xFFFFFFFEu}) {
    SCOPED_TRACE(ms);
    ASSERT_EQ(audioSeek(object, 0), 0);
    EXPECT_EQ(audioSeek(object, ms), kAudioErrPastEnd);
    EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
  }
  ASSERT_EQ(audioOpen(object, 0), 0);
  EXPECT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&heard_)), kAudioErrPastEnd);
  EXPECT_TRUE(heard_.empty());
}

// Silence while paused, then the sound goes on where it stopped; going to
// the background while paused and coming back keeps the place too, and the
// resume refills what the background cleared.
TEST_F(WaveObjectTest, PauseAndBackgroundKeepThePlace) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(5 * kRate);
  const AOBJ object = FromMemory(Written(sndw::Pcm16Sound(kRate, 1, tone)));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  driver().committed.clear();
  Run(kRate);
  // A buffer finishes and wakes the refill thread, which only runs once
  // the object is paused.
  driver().Commit(2048);
  {
    ASSERT_EQ(Wave(object).Lock(-1), 0);
    ASSERT_EQ(Wave(object).Pause(), 0);
    Wave(object).Unlock();
  }
  std::int32_t pausedAt = audioGetPosition(object);
  Run(kRate);
  EXPECT_EQ(audioGetPosition(object), pausedAt);
  {
    ASSERT_EQ(Wave(object).Lock(-1), 0);
    ASSERT_EQ(Wave(object).Resume(), 0);
    ASSERT_EQ(Wave(object).Pause(), 0);
    ASSERT_EQ(Wave(object).Resume(), 0);
    Wave(object).Unlock();
  }
  Run(kRate);
  EXPECT_NEAR(audioGetPosition(object), pausedAt + 1000, 5);
  {
    ASSERT_EQ(Wave(object).Lock(-1), 0);
    ASSERT_EQ(Wave(object).Pause(), 0);
    Wave(object).Unlock();
  }
  pausedAt = audioGetPosition(object);
  ASSERT_EQ(audioSetActive(0), 0);
  Run(2100);
  ASSERT_EQ(audioSetActive(1), 0);
  Run(2100);
  EXPECT_EQ(audioGetPosition(object), pausedAt);
  {
    ASSERT_EQ(Wave(object).Lock(-1), 0);
    ASSERT_EQ(Wave(object).Resume(), 0);
    Wave(object).Unlock();
  }
  Run(6 * kRate);

  // What was heard, with the silences taken out, is the sound once.
  std::vector<std::int16_t> out = driver().Samples16();
  const std::size_t lead = Lead(out, tone);
  std::vector<std::int16_t> sounding;
  for (std::size_t i = lead; i < out.size(); ++i)
    if (out[i] != 0) sounding.push_back(out[i]);
  ASSERT_EQ(sounding.size(), tone.size());
  for (std::size_t i = 0; i < tone.size(); ++i) ASSERT_EQ(sounding[i], tone[i]) << "frame " << i;
  const Heard paused{kAudioPaused, 0, ""}, resumed{kAudioResumed, 0, ""};
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, paused, resumed, paused, resumed, paused, resumed, kEnded}));
}

// An endless loop goes on until it is broken; the pass under way then plays
// out and the sound ends, with its position past the loop again.
TEST_F(WaveObjectTest, BreakingAnEndlessLoopLetsTheSoundEnd) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(6000);
  sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
  parts.loop = {kAudioLoopForever, 1000, 3000};
  const AOBJ object = FromMemory(Written(parts));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  driver().committed.clear();
  Run(4 * kRate);
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted}));
  const std::int32_t looped = audioGetPosition(object);
  const FrameClock clock = FrameClock::ForRate(kRate);
  EXPECT_GE(looped, static_cast<std::int32_t>(clock.MsFromFrames(1000)));
  EXPECT_LT(looped, static_cast<std::int32_t>(clock.MsFromFrames(3000)) + 1);
  {
    ASSERT_EQ(Wave(object).Lock(-1), 0);
    Wave(object).BreakLoop();
    Wave(object).Unlock();
  }
  Run(2 * kRate);
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
  EXPECT_EQ(audioGetPosition(object), audioGetLength(object));

  const std::vector<std::int16_t> out = driver().Samples16();
  const std::size_t lead = Lead(out, tone);
  std::size_t last = out.size();
  while (last > 0 && out[last - 1] == 0) --last;
  const std::size_t heardFrames = last - lead;
  ASSERT_EQ((heardFrames - tone.size()) % 2000, 0u);
  ExpectHeard(out, Looped(tone, 1000, 3000, static_cast<std::uint32_t>((heardFrames - tone.size()) / 2000)));
}

// Completions wait while the object's callback lock is held (or until the
// main thread gets to them); a refill pass meanwhile must not free the
// buffers they are about.
TEST_F(WaveObjectTest, ABufferOutlivesItsWaitingCompletion) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(5 * kRate);
  sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
  for (std::uint32_t at = 14000; at < tone.size(); at += 4000) parts.cues.push_back({at, std::to_string(at)});
  const AOBJ object = FromMemory(Written(parts));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  driver().committed.clear();
  Run(kRate);
  driver().Commit(2048);  // a completion wakes the refill thread
  {
    CallbackLockHold hold(Wave(object));
    for (int i = 0; i < 3; ++i) driver().Commit(2048);  // these completions wait for the lock
    osSleep(0);
  }
  Run(5 * kRate);
  ExpectHeard(driver().Samples16(), tone);
  std::vector<Heard> expected{kStarted};
  for (const sndw::Cue& cue : parts.cues)
    expected.push_back({kAudioCue, static_cast<std::uint16_t>(cue.name.size()), cue.name});
  expected.push_back(kEnded);
  EXPECT_EQ(heard_, expected);
}

// A repeating buffer reports each pass before it is done; when those
// reports wait together with its last one, only the last may let the buffer
// go, or the passes still waiting would run on a freed buffer.
TEST_F(WaveObjectTest, LoopPassesWaitingWithTheBuffersEndKeepItAlive) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(3000);
  sndw::WaveParts parts = sndw::Pcm16Sound(kRate, 1, tone);
  parts.loop = {2, 1000, 2000};
  const AOBJ object = FromMemory(Written(parts));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  driver().committed.clear();
  // Between the waiting completions the refill thread gets its turns.
  DeferredCall yield;
  yield.callback = [](void*) { osSleep(0); };
  {
    CallbackLockHold hold(Wave(object));
    for (int step = 0; step < 60; ++step) {
      driver().Commit(100);
      osDeferLockPost(&Wave(object).callbackLock, &yield);
    }
  }
  Run(kRate);
  ExpectHeard(driver().Samples16(), Looped(tone, 1000, 2000, 2));
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
  EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
}

// The last frames were played just before the application went to the
// background: coming back ends the sound normally.
TEST_F(WaveObjectTest, ASoundThatRanOutInTheBackgroundEndsWhenBack) {
  Begin();
  const std::vector<std::int16_t> tone = Tone(3000);
  const AOBJ object = FromMemory(Written(sndw::Pcm16Sound(kRate, 1, tone)));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  driver().committed.clear();
  for (int i = 0; i < 2; ++i) driver().Commit(2048);  // played, but its time is not up yet
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted}));
  ASSERT_EQ(audioSetActive(0), 0);
  ASSERT_EQ(audioSetActive(1), 0);
  Run(kRate);
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, kEnded}));
  EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
}

// Encoded data that ends before the frames the header promises stops the
// sound where decoding fails, with the reason.
TEST_F(WaveObjectTest, DataEndingEarlyStopsThePlayWithTheError) {
  Begin();
  sndw::WaveParts parts = sndw::AdpcmSound(kRate, 1, Tone(4 * kRate), 0);
  parts.frames += 3 * kRate;
  const AOBJ object = FromMemory(Written(parts));
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  Run(8 * kRate);
  EXPECT_EQ(heard_, (std::vector<Heard>{kStarted, {kAudioFinished, kAudioErrNotSound, ""}}));
  EXPECT_EQ(audioGetError(), kAudioErrNotSound);
  EXPECT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&heard_)), kAudioErrNotSound);
}

}  // namespace
}  // namespace vorlak::audio::wave
