// What reaches the listener: sounds rendered through the test driver,
// compared sample for sample with the mix worked out by hand.
#include <algorithm>
#include <cmath>
#include <deque>

#include "audio/mixer/mixer_test_support.h"

namespace vorlak::audio::mixer::test_support {
namespace {

std::vector<std::int16_t> Tone(std::size_t samples, double step, double amplitude) {
  std::vector<std::int16_t> tone(samples);
  for (std::size_t i = 0; i < samples; ++i)
    tone[i] = static_cast<std::int16_t>(amplitude * std::sin(static_cast<double>(i) * step) + (i % 7) * 3);
  return tone;
}

// A sample times a 16.16 gain, before saturation.
std::int64_t Scale(std::int32_t sample, std::int32_t gain) { return (std::int64_t{sample} * gain) >> 16; }

// Two channels at different rates and gains, one looping, the other paused
// and resumed: every committed sample is the saturated sum of the two.
TEST_F(MixerTest, TwoChannelsMixSampleExactThroughLoopAndPause) {
  StartWideMixer();
  // A: 22,050 Hz mono, half gain, three passes of a one-buffer loop.
  const std::vector<std::int16_t> a = Tone(1000, 0.05, 20000);
  HWMIX loop = Open(Pcm(1, 22050, 16), kMixNativeOrder);
  ASSERT_EQ(driver().format().wf.nSamplesPerSec, 44100u);
  ASSERT_EQ(driver().format().wf.nChannels, 2);
  ASSERT_EQ(driver().format().wBitsPerSample, 16);
  ASSERT_EQ(dadoRezSetGain(loop, 0x8000), MMSYSERR_NOERROR);
  Sound looped(Native16(a), WHDR_BEGINLOOP | WHDR_ENDLOOP, 3);
  // B: 44,100 Hz stereo, big-endian, gain 1.5 so that loud parts saturate.
  const std::vector<std::int16_t> b = Tone(2 * 3000, 0.013, 30000);
  HWMIX paused = Open(Pcm(2, 44100, 16));
  ASSERT_EQ(dadoRezSetGain(paused, 0x18000), MMSYSERR_NOERROR);
  Sound plain(Big16(b));

  Play(loop, looped);
  Play(paused, plain);
  CommitFrames(1024, 256);
  ASSERT_EQ(dadoRezPause(paused), MMSYSERR_NOERROR);
  CommitFrames(1024, 100);
  ASSERT_EQ(dadoRezRestart(paused), MMSYSERR_NOERROR);
  CommitFrames(8192 - 2048, 333);

  const std::vector<std::int16_t> out = driver().Samples16();
  ASSERT_EQ(out.size(), 2u * 8192);
  int mismatches = 0;
  for (std::int64_t t = 0; t < 8192; ++t) {
    // A stores first (its half gain never saturates); B adds, and only the
    // sum saturates.
    const std::int64_t fromA = t < 6000 ? Scale(a[(t % 2000) / 2], 0x8000) : 0;
    std::int64_t bFrame = -1;
    if (t < 1024) bFrame = t;
    if (t >= 2048 && t - 1024 < 3000) bFrame = t - 1024;
    for (int side = 0; side < 2; ++side) {
      const std::int64_t fromB = bFrame >= 0 ? Scale(b[2 * bFrame + side], 0x18000) : 0;
      const auto expected = static_cast<std::int16_t>(std::clamp<std::int64_t>(fromA + fromB, -32768, 32767));
      if (out[2 * t + side] != expected && ++mismatches < 5)
        ADD_FAILURE() << "frame " << t << " side " << side << ": " << out[2 * t + side] << " != " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(MessagesOf(loop), (std::vector<UINT>{WOM_OPEN, kMixLoopPassMessage, kMixLoopPassMessage, WOM_DONE}));
  EXPECT_EQ(MessagesOf(paused), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  MMTIME time{};
  time.wType = TIME_SAMPLES;
  ASSERT_EQ(dadoRezGetPosition(loop, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.sample, 3000u);  // three passes of 1000 frames
  ASSERT_EQ(dadoRezGetPosition(paused, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.sample, 3000u);
}

// The mixer tells its driver where it next needs a feed, so that a feeder
// may sleep until then: where a loop's pass ends (the pass is told there),
// where a buffer ends (it is done there), and with nothing queued where
// half the ring is left to play.
TEST_F(MixerTest, TellsTheDriverWhereItNextNeedsAFeed) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(2, 44100, 16));
  Sound looped(Native16(Tone(2 * 600, 0.03, 9000)), WHDR_BEGINLOOP | WHDR_ENDLOOP, 3);
  Play(channel, looped);
  std::vector<UINT> told{WOM_OPEN};
  for (const UINT event : {kMixLoopPassMessage, kMixLoopPassMessage, static_cast<UINT>(WOM_DONE)}) {
    const Frame wanted = driver().wantedFeed;
    ASSERT_GT(wanted, driver().playPosition());
    driver().Commit(static_cast<std::uint32_t>(wanted - driver().playPosition() - 1));
    EXPECT_EQ(MessagesOf(channel), told) << "nothing is due before the position told";
    driver().Commit(1);
    told.push_back(event);
    EXPECT_EQ(MessagesOf(channel), told) << "it is due there";
  }
  EXPECT_EQ(driver().wantedFeed, driver().playPosition() + 4096 / 2) << "nothing queued: half the ring";
}

// A loop of three 4,096-byte buffers, resampled 1:2 and committed in odd
// steps (so spans start part-way through held frames), plays seamlessly.
TEST_F(MixerTest, LoopOfSeveralBuffersPlaysSeamlessly) {
  StartWideMixer();
  const std::vector<std::int16_t> whole = Tone(3 * 2048, 0.02, 12000);
  std::deque<Sound> parts;
  for (int i = 0; i < 3; ++i) {
    const DWORD flags = i == 0 ? WHDR_BEGINLOOP : i == 2 ? WHDR_ENDLOOP : 0;
    parts.emplace_back(Native16({whole.begin() + i * 2048, whole.begin() + (i + 1) * 2048}), flags, 2);
  }
  HWMIX channel = Open(Pcm(1, 22050, 16), kMixNativeOrder);
  for (Sound& part : parts) Play(channel, part);
  CommitFrames(2 * 2 * 6144 + 500, 777);

  const std::vector<std::int16_t> out = driver().Samples16();
  int mismatches = 0;
  for (std::size_t t = 0; t < out.size() / 2; ++t) {
    const std::int16_t expected = t < 2 * 2 * 6144 ? whole[(t % (2 * 6144)) / 2] : 0;
    if ((out[2 * t] != expected || out[2 * t + 1] != expected) && ++mismatches < 5)
      ADD_FAILURE() << "frame " << t << ": " << out[2 * t] << " != " << expected;
  }
  EXPECT_EQ(mismatches, 0);
  std::vector<UINT> expected = {WOM_OPEN, kMixLoopPassMessage, kMixLoopPassMessage, kMixLoopPassMessage,
                                WOM_DONE, WOM_DONE, WOM_DONE};
  EXPECT_EQ(MessagesOf(channel), expected);
}

// Positions far past 2^32 frames (days of play) still place and render
// sound exactly; a channel written while the device plays starts after the
// margin the calibration measured.
TEST_F(MixerTest, PositionsPastFourBillionFramesDoNotWrap) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  driver().JumpTo(Frame{0xFFFFFF00});
  const std::vector<std::int16_t> tone = Tone(1000, 0.1, 9000);
  Sound sound(Native16(tone));
  Play(channel, sound);
  CommitFrames(2000, 64);

  // The manual clock measures no time: the margin is 1 ms of frames.
  const std::size_t lead = 44;
  const std::vector<std::int16_t> out = driver().Samples16();
  for (std::size_t t = 0; t < 2000; ++t) {
    const std::int16_t expected = t >= lead && t < lead + 1000 ? tone[t - lead] : 0;
    ASSERT_EQ(out[2 * t], expected) << "frame " << t;
  }
  EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
}

// The routes: a mono 8-bit source fills both high bytes of stereo 16-bit
// output; a stereo source on mono output is the sum of its two sides; a
// gain of 0 on a later channel leaves the first one's sound alone.
TEST_F(MixerTest, RoutesSpreadAndFoldChannels) {
  StartWideMixer();
  HWMIX mono8 = Open(Pcm(1, 44100, 8));
  HWMIX silent = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  ASSERT_EQ(dadoRezSetGain(silent, 0), MMSYSERR_NOERROR);
  Sound bytes({128, 129, 200, 0, 255});
  Sound loud(Native16({30000, 30000, 30000, 30000, 30000}));
  Play(mono8, bytes);
  Play(silent, loud);
  CommitFrames(8, 8);
  const std::vector<std::int16_t> out = driver().Samples16();
  const std::int16_t expected[] = {0, 256, 72 * 256, -128 * 256, 127 * 256, 0, 0, 0};
  for (int t = 0; t < 8; ++t) {
    EXPECT_EQ(out[2 * t], expected[t]) << t;
    EXPECT_EQ(out[2 * t + 1], expected[t]) << t;
  }
}

TEST_F(MixerTest, StereoSourceOnMonoOutputAddsBothSides) {
  StartMixer("ulFrameRate=22050\r\nuSampleSize=16\r\n");
  HWMIX channel = Open(Pcm(2, 22050, 16), kMixNativeOrder);
  ASSERT_EQ(driver().format().wf.nChannels, 1);
  Sound sound(Native16({1000, 2000, -3000, 500, 30000, 30000}));
  Play(channel, sound);
  CommitFrames(4, 4);
  const std::vector<std::int16_t> out = driver().Samples16();
  EXPECT_EQ(out, (std::vector<std::int16_t>{3000, -2500, 32767, 0}));
}

// A channel's left and right volume share its gain between two routes; a
// mono source on a mono output has one route, which the gain alone scales.
// The game pans every sound this way, so a sound panned fully right must
// stay whole on a mono output, on a stereo one play on the right only.
TEST_F(MixerTest, TheVolumeSharesTheGainBetweenTwoRoutesOnly) {
  struct Case {
    const char* what;
    bool stereoOutput;
    WORD sourceChannels;
    std::vector<std::int16_t> source;
    std::vector<std::int16_t> expected;
  };
  const Case cases[] = {
      {"mono on mono", false, 1, {16384, -16384, 8192, 0}, {16384, -16384, 8192, 0}},
      {"mono on stereo", true, 1, {16384, -16384, 8192, 0}, {0, 16384, 0, -16384, 0, 8192, 0, 0}},
      {"stereo on mono", false, 2, {1000, 2000, -3000, 500, 7, -9}, {2000, 500, -9}},
      {"stereo on stereo", true, 2, {1000, 2000, -3000, 500, 7, -9}, {0, 2000, 0, 500, 0, -9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartMixer(std::string("ulFrameRate=22050\r\nuSampleSize=16\r\nfStereo=") + (c.stereoOutput ? "1" : "0") + "\r\n");
    HWMIX channel = Open(Pcm(c.sourceChannels, 22050, 16), kMixNativeOrder);
    ASSERT_EQ(driver().format().wf.nChannels, c.stereoOutput ? 2 : 1);
    ASSERT_EQ(dadoRezSetVolume(channel, 0xFFFF0000), MMSYSERR_NOERROR);  // left silent, right full
    {
      Sound sound(Native16(c.source));
      Play(channel, sound);
      const auto frames = static_cast<std::uint32_t>(c.source.size() / c.sourceChannels);
      CommitFrames(frames, frames);
      EXPECT_EQ(driver().Samples16(), c.expected);
    }
    dadoRezTerm();
  }
}

// Remixing off: two channels written one after the other start at the same
// sample once it is on again.
TEST_F(MixerTest, ChannelsWrittenWhileRemixIsOffStartTogether) {
  StartWideMixer();
  HWMIX first = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  HWMIX second = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  CommitFrames(100, 100);
  ASSERT_EQ(dadoRezEnableRemix(FALSE), TRUE);
  Sound one(Native16(std::vector<std::int16_t>(50, 100)));
  Sound two(Native16(std::vector<std::int16_t>(50, 10)));
  Play(first, one);
  CommitFrames(30, 10);
  Play(second, two);
  CommitFrames(30, 10);
  ASSERT_EQ(dadoRezEnableRemix(TRUE), FALSE);
  CommitFrames(200, 50);
  const std::vector<std::int16_t> out = driver().Samples16();
  std::size_t firstSound = 0;
  while (firstSound < out.size() / 2 && out[2 * firstSound] == 0) ++firstSound;
  ASSERT_LT(firstSound, out.size() / 2);
  EXPECT_EQ(firstSound, 160u);  // the write position when remixing came back on
  for (std::size_t t = firstSound; t < firstSound + 50; ++t) ASSERT_EQ(out[2 * t], 110) << t;
  EXPECT_EQ(out[2 * (firstSound + 50)], 0);
}

// However long remixing stays off, a channel waiting for it has not
// sounded: its buffer is heard whole once remixing is on, and only then
// comes back done.
TEST_F(MixerTest, AChannelWaitingForTheRemixKeepsItsBuffers) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  CommitFrames(100, 100);
  ASSERT_EQ(dadoRezEnableRemix(FALSE), TRUE);
  std::vector<std::int16_t> ramp(500);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i + 1);
  Sound sound(Native16(ramp));
  Play(channel, sound);
  CommitFrames(3000, 100);
  EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN}));
  ASSERT_EQ(dadoRezEnableRemix(TRUE), FALSE);
  CommitFrames(1000, 100);
  EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  const std::vector<std::int16_t> out = driver().Samples16();
  std::vector<std::int16_t> heard;
  for (std::size_t t = 0; t < out.size() / 2; ++t)
    if (out[2 * t] != 0) heard.push_back(out[2 * t]);
  EXPECT_EQ(heard, ramp);
}

// A channel paused and restarted while remixing is off goes on from where
// it was paused once remixing is back, however often it was paused
// meanwhile: nothing it had played is heard again.
TEST_F(MixerTest, PausedAndRestartedWhileRemixIsOffGoesOnWhereItStopped) {
  std::vector<std::int16_t> ramp(2000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i + 1);
  for (const int pausesWhileOff : {1, 2}) {
    SCOPED_TRACE(pausesWhileOff);
    StartWideMixer();
    HWMIX channel = Open(Pcm(1, 44100, 16), kMixNativeOrder);
    Sound sound(Native16(ramp));
    Play(channel, sound);
    CommitFrames(600, 100);
    ASSERT_EQ(dadoRezPause(channel), MMSYSERR_NOERROR);
    CommitFrames(200, 100);
    ASSERT_EQ(dadoRezEnableRemix(FALSE), TRUE);
    for (int pause = 0; pause < pausesWhileOff; ++pause) {
      if (pause != 0) {
        ASSERT_EQ(dadoRezPause(channel), MMSYSERR_NOERROR);
      }
      ASSERT_EQ(dadoRezRestart(channel), MMSYSERR_NOERROR);
      CommitFrames(200, 100);
    }
    ASSERT_EQ(dadoRezEnableRemix(TRUE), FALSE);
    CommitFrames(3000, 100);
    const std::vector<std::int16_t> out = driver().Samples16();
    std::vector<std::int16_t> heard;
    for (std::size_t t = 0; t < out.size() / 2; ++t)
      if (out[2 * t] != 0) heard.push_back(out[2 * t]);
    EXPECT_EQ(heard, ramp);
    EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
    ASSERT_EQ(dadoRezUnprepareHeader(channel, &sound.header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    sound.channel = nullptr;
    dadoRezTerm();
    messages().clear();
  }
}

// Doubling the step mid-sound keeps the place: the frame at the write
// position is where it was, and from there each source frame plays twice.
TEST_F(MixerTest, HalvingThePlaybackRateKeepsThePlace) {
  StartWideMixer();
  std::vector<std::int16_t> ramp(2000);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i);
  HWMIX channel = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  Sound sound(Native16(ramp));
  Play(channel, sound);
  CommitFrames(500, 100);
  ASSERT_EQ(dadoRezSetPlaybackRate(channel, 0x8000), MMSYSERR_NOERROR);
  CommitFrames(3500, 100);
  const std::vector<std::int16_t> out = driver().Samples16();
  for (std::size_t t = 0; t < 500; ++t) ASSERT_EQ(out[2 * t], static_cast<std::int16_t>(t));
  for (std::size_t t = 500; t < 3500; ++t) ASSERT_EQ(out[2 * t], static_cast<std::int16_t>(500 + (t - 500) / 2)) << t;
  EXPECT_EQ(out[2 * 3500], 0);
}

// Breaking a loop lets the pass under way play out, then the sound ends;
// a reset silences at once what was rendered ahead.
TEST_F(MixerTest, BreakLoopEndsAfterThePassAndResetSilencesAtOnce) {
  StartWideMixer();
  const std::vector<std::int16_t> tone = Tone(100, 0.2, 8000);
  HWMIX looping = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  HWMIX plain = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  Sound loop(Native16(tone), WHDR_BEGINLOOP | WHDR_ENDLOOP, 10);
  Sound long_(Native16(std::vector<std::int16_t>(1000, 1)));
  Play(looping, loop);
  Play(plain, long_);
  CommitFrames(250, 50);
  ASSERT_EQ(dadoRezBreakLoop(looping), MMSYSERR_NOERROR);
  ASSERT_EQ(dadoRezReset(plain), MMSYSERR_NOERROR);
  CommitFrames(200, 50);
  const std::vector<std::int16_t> out = driver().Samples16();
  for (std::size_t t = 0; t < 450; ++t) {
    std::int32_t expected = t < 300 ? tone[t % 100] : 0;
    if (t < 250) expected += 1;
    ASSERT_EQ(out[2 * t], expected) << t;
  }
  EXPECT_EQ(MessagesOf(looping), (std::vector<UINT>{WOM_OPEN, kMixLoopPassMessage, kMixLoopPassMessage, WOM_DONE}));
  EXPECT_EQ(MessagesOf(plain), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  EXPECT_EQ(long_.header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
  MMTIME time{};
  time.wType = TIME_BYTES;
  ASSERT_EQ(dadoRezGetPosition(looping, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.cb, 2u * 300);
}

// A rate change inside a loop of two buffers keeps the place in the loop
// and stretches what is left of it, passes included.
TEST_F(MixerTest, RateChangeInsideALoopKeepsThePlaceInTheLoop) {
  StartWideMixer();
  std::vector<std::int16_t> whole(200);
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<std::int16_t>(100 + i);
  HWMIX channel = Open(Pcm(1, 44100, 16), kMixNativeOrder);
  Sound first(Native16({whole.begin(), whole.begin() + 100}), WHDR_BEGINLOOP, 3);
  Sound second(Native16({whole.begin() + 100, whole.end()}), WHDR_ENDLOOP);
  Play(channel, first);
  Play(channel, second);
  CommitFrames(250, 50);
  ASSERT_EQ(dadoRezSetPlaybackRate(channel, 0x8000), MMSYSERR_NOERROR);
  CommitFrames(800, 50);
  const std::vector<std::int16_t> out = driver().Samples16();
  for (std::size_t t = 0; t < 1050; ++t) {
    std::int16_t expected = 0;
    if (t < 250) expected = whole[t % 200];
    else if (t < 950) expected = whole[(50 + (t - 250) / 2) % 200];
    ASSERT_EQ(out[2 * t], expected) << t;
  }
  EXPECT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, kMixLoopPassMessage, kMixLoopPassMessage,
                                                    kMixLoopPassMessage, kMixLoopPassMessage, WOM_DONE, WOM_DONE}));
}

// With device mixing on and a driver that can, each stream gets a device
// of its own in its own format, gone when the stream closes.
TEST_F(MixerTest, DeviceMixingGivesEachStreamItsOwnDevice) {
  layer_.shared.flags = kOutputOnePerChannel;
  StartMixer("fEnableDeviceMixing=1\r\n");
  HWMIX one = Open(Pcm(2, 44100, 16));
  TestOutputDriver* firstDriver = &driver();
  EXPECT_EQ(firstDriver->format().wf.nChannels, 2);
  EXPECT_EQ(firstDriver->format().wf.nSamplesPerSec, 44100u);
  HWMIX two = Open(Pcm(1, 11025, 8));
  EXPECT_NE(&driver(), firstDriver);
  EXPECT_EQ(driver().format().wf.nSamplesPerSec, 11025u);
  EXPECT_EQ(layer_.shared.opens, 2);
  ASSERT_EQ(dadoRezClose(two), MMSYSERR_NOERROR);
  EXPECT_EQ(layer_.shared.driver, nullptr);  // the second device went with its stream
  ASSERT_EQ(dadoRezClose(one), MMSYSERR_NOERROR);
}

// The position in milliseconds is the source frames played over the source
// rate, without rounding that drifts with play.
TEST_F(MixerTest, PositionInMillisecondsIsExact) {
  StartWideMixer();
  HWMIX channel = Open(Pcm(1, 22050, 8));
  Sound second(std::vector<std::uint8_t>(22050, 128 + 40));  // one second
  Play(channel, second);
  driver().capture = false;
  CommitFrames(44100 + 4096, 4096);
  ASSERT_EQ(MessagesOf(channel), (std::vector<UINT>{WOM_OPEN, WOM_DONE}));
  MMTIME time{};
  time.wType = TIME_MS;
  ASSERT_EQ(dadoRezGetPosition(channel, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.ms, 1000u);
}

}  // namespace
}  // namespace vorlak::audio::mixer::test_support
