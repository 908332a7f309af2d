/*
 * Tests the wave-out functions end to end on the null device, the only device here. Test hooks
 * render a chosen number of frames, move a manual clock and wait for the callback thread. The
 * fixture opens one stream with Listen as its callback and keeps the prepared headers in headers_.
 * TearDown resets, unprepares and closes the stream. Frames are compared as interleaved 16-bit
 * stereo samples, two values per frame, and the position checks count source frames played.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>
#include <mutex>
#include <vector>

#include "audio/null_audio_test_support.h"
#include "platform/testing/audio.h"
#include "win/winmm.h"
#include "platform/lock_order.h"

namespace {

using namespace platform::test_hooks::null_audio;

// 8000 frames per second is 8 frames per millisecond of the manual clock, so 10 ms comes to 80
// frames in the clock tests.
constexpr DWORD kRate = 8000;

struct Message {
  UINT message;
  WAVEHDR* header;
  bool operator==(const Message&) const = default;
};

// What a stream's callback was told, in order.
struct Heard {
  platform::RankedMutex mutex{platform::LockRank::kTestRecords};
  std::vector<Message> messages;

  std::vector<Message> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(messages, {});
  }
};

// The callback of every stream the fixture opens. instance carries the Heard to record into, and
// param1 carries the header for WOM_DONE. It locks because it runs on the callback thread while
// the test thread takes the records.
void Listen(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  auto* heard = reinterpret_cast<Heard*>(instance);
  std::lock_guard lock(heard->mutex);
  heard->messages.push_back({message, reinterpret_cast<WAVEHDR*>(param1)});
}

// Two interleaved channels per frame, hence 2 * frames values.
std::vector<std::int16_t> Silence(int frames) { return std::vector<std::int16_t>(2 * frames, 0); }

// Streams on the null device (the only device here), mixing at the
// streams' own rate so that every frame comes out as it went in.
class WaveOut : public ::testing::Test {
 protected:
  void TearDown() override {
    if (stream_ != nullptr) {
      // Resets first so that no header is still queued, since unprepare and close refuse queued
      // headers with WAVERR_STILLPLAYING.
      waveOutReset(stream_);
      for (auto& header : headers_) waveOutUnprepareHeader(stream_, &header, sizeof header);
      EXPECT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
    }
    // Waits until every queued callback has run, so none touches heard_ after the fixture is gone.
    platform::test_hooks::WaitForWaveCallbacks();
  }

  void Open(const WAVEFORMATEX& format = PcmFormat(2, 16, kRate)) {
    ASSERT_EQ(waveOutOpen(&stream_, 0, &format, reinterpret_cast<DWORD_PTR>(&Listen),
                          reinterpret_cast<DWORD_PTR>(&heard_), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
  }

  // A prepared header over the samples; headers_ keeps it in place.
  WAVEHDR* Prepared(std::vector<std::int16_t>& samples, DWORD flags = 0, DWORD loops = 0) {
    // headers_ is a deque, so earlier headers keep their addresses as more are added, and the
    // stream holds pointers to them.
    WAVEHDR& header = headers_.emplace_back();
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = static_cast<DWORD>(samples.size() * sizeof(std::int16_t));
    header.dwFlags = flags;
    header.dwLoops = loops;
    EXPECT_EQ(waveOutPrepareHeader(stream_, &header, sizeof header), MMSYSERR_NOERROR);
    return &header;
  }

  void Write(WAVEHDR* header) { ASSERT_EQ(waveOutWrite(stream_, header, sizeof *header), MMSYSERR_NOERROR); }

  DWORD PlayedSamples() {
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    EXPECT_EQ(waveOutGetPosition(stream_, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.wType, TIME_SAMPLES);
    return time.u.sample;
  }

  std::vector<std::int16_t> Render(int frames) {
    // Mixes the frames at once, then waits for the callbacks they caused, so messages can be
    // checked straight afterwards.
    platform::test_hooks::RenderNullAudio(frames);
    platform::test_hooks::WaitForWaveCallbacks();
    return platform::test_hooks::TakeNullAudio();
  }

  std::vector<Message> DoneMessages() {
    std::vector<Message> done;
    for (const Message& message : heard_.Take()) {
      if (message.message == WOM_DONE) done.push_back(message);
    }
    return done;
  }

  NullAudioScope audio_{1000, kRate};
  HWAVEOUT stream_ = nullptr;
  Heard heard_;
  std::deque<WAVEHDR> headers_;
};

TEST_F(WaveOut, HeadersPlayInOrderExactlyAndComeBackDone) {
  Open();
  EXPECT_EQ(heard_.Take(), (std::vector<Message>{{WOM_OPEN, nullptr}}));  // before the open returned
  auto first = StereoFrames(100, 5);
  auto second = StereoFrames(200, 3);
  WAVEHDR* a = Prepared(first);
  WAVEHDR* b = Prepared(second);
  Write(a);
  Write(b);
  // Writing sets WHDR_INQUEUE and keeps WHDR_PREPARED; WHDR_DONE stays clear until the header
  // comes back.
  EXPECT_EQ(a->dwFlags & (WHDR_INQUEUE | WHDR_DONE | WHDR_PREPARED), WHDR_INQUEUE | WHDR_PREPARED);

  EXPECT_EQ(Render(3), StereoFrames(100, 3));
  EXPECT_EQ(PlayedSamples(), 3u);
  EXPECT_EQ(heard_.Take(), std::vector<Message>{});

  // The 7 frames are a's 2 remaining frames, b's 3, then 2 of silence once the queue is empty. The
  // position counts only the 8 source frames played.
  EXPECT_EQ(Render(7), Join({StereoFrames(103, 2), second, Silence(2)}));
  EXPECT_EQ(PlayedSamples(), 8u);
  // Both come back in this render, since a header is done as soon as its last frame has played.
  EXPECT_EQ(heard_.Take(), (std::vector<Message>{{WOM_DONE, a}, {WOM_DONE, b}}));
  EXPECT_EQ(a->dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
  EXPECT_EQ(b->dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);

  EXPECT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
  EXPECT_EQ(heard_.Take(), (std::vector<Message>{{WOM_CLOSE, nullptr}}));
  // Cleared so that TearDown does not close the handle a second time.
  stream_ = nullptr;
}

TEST_F(WaveOut, LoopsPlayDwLoopsTimesAndReturnTheirHeadersAtTheEnd) {
  struct Case {
    const char* name;
    DWORD firstFlags, secondFlags, loops;
    int firstPasses;  // how often the loop's headers play
    bool secondInLoop;
  };
  const Case cases[] = {
      {"one header looping three times", WHDR_BEGINLOOP | WHDR_ENDLOOP, 0, 3, 3, false},
      {"two headers looping twice", WHDR_BEGINLOOP, WHDR_ENDLOOP, 2, 2, true},
      {"no loop count plays once", WHDR_BEGINLOOP | WHDR_ENDLOOP, 0, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    auto first = StereoFrames(100, 4);
    auto second = StereoFrames(200, 2);
    auto after = StereoFrames(300, 2);
    WAVEHDR* a = Prepared(first, c.firstFlags, c.loops);
    WAVEHDR* b = Prepared(second, c.secondFlags);
    WAVEHDR* z = Prepared(after);
    Write(a);
    Write(b);
    Write(z);

    // For two headers looping twice, expected is first, second, first, second, then second's place
    // taken, then after: 6 loop frames per pass, 12 in the loop, 14 in all.
    std::vector<std::int16_t> expected;
    const int loopFrames = 4 + (c.secondInLoop ? 2 : 0);
    for (int pass = 0; pass < c.firstPasses; ++pass) {
      expected = Join({expected, first, c.secondInLoop ? second : std::vector<std::int16_t>{}});
    }
    if (!c.secondInLoop) expected = Join({expected, second});
    expected = Join({expected, after});
    const int total = static_cast<int>(expected.size() / 2);
    const int lastLoopFrame = loopFrames * c.firstPasses;
    // Rendering one frame short of the loop's last frame must bring no message, and the rest must
    // bring all three. For one header looping three times, that is 4 * 3 = 12, so render 11, then
    // 16 - 11 = 5.
    const auto split = expected.begin() + 2 * (lastLoopFrame - 1);

    // Nothing of the loop comes back before its last pass ends.
    EXPECT_EQ(Render(lastLoopFrame - 1), std::vector<std::int16_t>(expected.begin(), split));
    EXPECT_EQ(DoneMessages(), std::vector<Message>{});
    EXPECT_EQ(Render(total - (lastLoopFrame - 1)), std::vector<std::int16_t>(split, expected.end()));
    EXPECT_EQ(DoneMessages(), (std::vector<Message>{{WOM_DONE, a}, {WOM_DONE, b}, {WOM_DONE, z}}));
    EXPECT_EQ(PlayedSamples(), static_cast<DWORD>(total));

    // Each case opens its own stream, so its headers and stream are released before the next case,
    // and the WOM_CLOSE record is dropped.
    for (auto& header : headers_) EXPECT_EQ(waveOutUnprepareHeader(stream_, &header, sizeof header), MMSYSERR_NOERROR);
    headers_.clear();
    ASSERT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
    stream_ = nullptr;
    heard_.Take();
  }
}

TEST_F(WaveOut, BreakLoopEndsTheLoopAfterItsCurrentPass) {
  Open();
  auto looped = StereoFrames(100, 4);
  auto after = StereoFrames(300, 2);
  // 1000 passes is far more than is rendered here, so only the break ends the loop.
  Write(Prepared(looped, WHDR_BEGINLOOP | WHDR_ENDLOOP, 1000));
  Write(Prepared(after));
  // Six frames: one whole pass of 4, then 2 frames into the second pass.
  EXPECT_EQ(Render(6), Join({looped, StereoFrames(100, 2)}));
  ASSERT_EQ(waveOutBreakLoop(stream_), MMSYSERR_NOERROR);
  // The break lets the pass in progress finish with its last 2 frames, then after's 2 frames play,
  // then silence.
  EXPECT_EQ(Render(6), Join({StereoFrames(102, 2), after, Silence(2)}));
  // One WOM_DONE for the looped header and one for after.
  EXPECT_EQ(DoneMessages().size(), 2u);
}

TEST_F(WaveOut, PauseHoldsRestartGoesOnResetReturnsEverythingAtOnce) {
  Open();
  auto first = StereoFrames(100, 4);
  auto second = StereoFrames(200, 4);
  WAVEHDR* a = Prepared(first);
  WAVEHDR* b = Prepared(second);
  Write(a);
  Write(b);
  EXPECT_EQ(Render(2), StereoFrames(100, 2));

  ASSERT_EQ(waveOutPause(stream_), MMSYSERR_NOERROR);
  // While paused the stream mixes nothing, so the device gives silence and the position stays at
  // 2.
  EXPECT_EQ(Render(3), Silence(3));
  EXPECT_EQ(PlayedSamples(), 2u);
  ASSERT_EQ(waveOutRestart(stream_), MMSYSERR_NOERROR);
  // Restart resumes at frame value 102: 2 frames finish a, and the third frame is b's first.
  EXPECT_EQ(Render(3), Join({StereoFrames(102, 2), StereoFrames(200, 1)}));
  EXPECT_EQ(PlayedSamples(), 5u);
  EXPECT_EQ(DoneMessages(), (std::vector<Message>{{WOM_DONE, a}}));

  // The caller may free its headers as soon as the reset returns: their
  // messages have all been delivered by then.
  ASSERT_EQ(waveOutReset(stream_), MMSYSERR_NOERROR);
  // The reset delivers b's WOM_DONE on this thread before it returns, so no Render or wait is
  // needed. The position then goes back to 0.
  EXPECT_EQ(DoneMessages(), (std::vector<Message>{{WOM_DONE, b}}));
  EXPECT_EQ(a->dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
  EXPECT_EQ(b->dwFlags & (WHDR_INQUEUE | WHDR_DONE), WHDR_DONE);
  EXPECT_EQ(PlayedSamples(), 0u);
  EXPECT_EQ(Render(2), Silence(2));
}

TEST_F(WaveOut, AnEmptyQueueRendersSilenceAndPlaysWhatComesLater) {
  Open();
  EXPECT_EQ(Render(4), Silence(4));
  EXPECT_EQ(PlayedSamples(), 0u);
  auto late = StereoFrames(50, 3);
  Write(Prepared(late));
  // A header written after idle time starts at once: its 3 frames, then 1 frame of silence.
  EXPECT_EQ(Render(4), Join({late, Silence(1)}));
  EXPECT_EQ(PlayedSamples(), 3u);
}

TEST_F(WaveOut, OtherFormatsAreConvertedAndVolumeApplies) {
  // 8-bit mono at half the output's rate: every other output frame lies
  // halfway between two source frames.
  Open(PcmFormat(1, 8, kRate / 2));
  std::vector<std::uint8_t> bytes{128 + 16, 128 + 48, 128 - 32};
  WAVEHDR& header = headers_.emplace_back();
  header.lpData = reinterpret_cast<LPSTR>(bytes.data());
  header.dwBufferLength = static_cast<DWORD>(bytes.size());
  ASSERT_EQ(waveOutPrepareHeader(stream_, &header, sizeof header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutSetVolume(stream_, 0xFFFF0000u), MMSYSERR_NOERROR);  // left silent, right full
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(stream_, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFF0000u);
  Write(&header);
  // At 4000 Hz into 8000 Hz, each source frame yields two output frames, the second halfway to the
  // next source frame. 8-bit values centred on 128 are scaled by 256. The right channel traces 16
  // to 4096, midway 32 to 8192, 48 to 12288, midway 8 to 2048, and -32 to -8192, which repeats
  // because no frame follows it. Silence comes last. The left channel is 0 throughout because of
  // the volume.
  const std::vector<std::int16_t> expected{0, 4096, 0, 8192, 0, 12288, 0, 2048, 0, -8192, 0, -8192, 0, 0};
  EXPECT_EQ(Render(7), expected);
  // The position counts the 3 source frames, not the 6 output frames they filled.
  EXPECT_EQ(PlayedSamples(), 3u);
}

// The streaming pattern: each returned header is filled again and written
// from inside the callback.
TEST_F(WaveOut, ACallbackMayWriteAgainFromInsideItself) {
  struct Refill {
    int left = 2;
    std::vector<std::int16_t> samples = StereoFrames(40, 2);
  } refill;
  const WAVEFORMATEX format = PcmFormat(2, 16, kRate);
  const auto callback = [](HWAVEOUT waveOut, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* state = reinterpret_cast<Refill*>(instance);
    // left-- allows two refills; the third WOM_DONE ends the stream.
    if (message != WOM_DONE || state->left-- == 0) return;
    const std::vector<std::int16_t> next = StereoFrames(static_cast<std::int16_t>(state->samples[0] + 100), 2);
    std::copy(next.begin(), next.end(), state->samples.begin());
    // Writes the same header again from inside its own WOM_DONE. Its WHDR_INQUEUE flag was cleared
    // before the message was posted, so the write is accepted.
    waveOutWrite(waveOut, reinterpret_cast<WAVEHDR*>(param1), sizeof(WAVEHDR));
  };
  ASSERT_EQ(waveOutOpen(&stream_, 0, &format, reinterpret_cast<DWORD_PTR>(+callback),
                        reinterpret_cast<DWORD_PTR>(&refill), CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
  Write(Prepared(refill.samples));
  EXPECT_EQ(Render(2), StereoFrames(40, 2));
  EXPECT_EQ(Render(2), StereoFrames(140, 2));
  // Each refill steps the values by 100: 40, then 140, then 240. After the second refill left is
  // 0, so nothing follows and the last frame is silence.
  EXPECT_EQ(Render(3), Join({StereoFrames(240, 2), Silence(1)}));
  EXPECT_EQ(PlayedSamples(), 6u);
}

TEST_F(WaveOut, PositionComesInSamplesBytesOrMilliseconds) {
  Open();
  auto samples = StereoFrames(0, 400);
  Write(Prepared(samples));
  Render(400);
  const struct {
    UINT asked, answered;
    DWORD value;
  } cases[] = {{TIME_SAMPLES, TIME_SAMPLES, 400}, {TIME_BYTES, TIME_BYTES, 1600}, {TIME_MS, TIME_MS, 50},
               {TIME_SMPTE, TIME_BYTES, 1600}};
  for (const auto& c : cases) {
    MMTIME time{};
    time.wType = c.asked;
    ASSERT_EQ(waveOutGetPosition(stream_, &time, sizeof time), MMSYSERR_NOERROR);
    EXPECT_EQ(time.wType, c.answered);
    // Reads u.cb in every case; sample, cb and ms are all DWORDs sharing the union's storage.
    EXPECT_EQ(time.u.cb, c.value);
  }
}

TEST_F(WaveOut, TheNullDeviceFollowsTheManualClock) {
  Open();
  auto samples = StereoFrames(0, 400);
  Write(Prepared(samples));
  platform::test_hooks::AdvanceClock(10);
  platform::test_hooks::CatchUpNullAudio();
  // 10 ms at 8000 Hz is 80 frames; the 25 ms that follow bring 200 more, 280 in all.
  EXPECT_EQ(PlayedSamples(), 80u);
  platform::test_hooks::AdvanceClock(25);
  platform::test_hooks::CatchUpNullAudio();
  EXPECT_EQ(PlayedSamples(), 280u);
}

// What the null device mixes for whoever looks at it the moment a voice
// came or went: with nothing attached before, nothing was owed, however long
// nothing played.
struct LookWhenVoicesChange {
  static inline void (*act)() = nullptr;
  static inline std::vector<std::int16_t> mixed;

  // Unhooks itself first so that it runs at most once, then records what the action caused to be
  // mixed.
  static void Once() {
    platform::test_hooks::OnNullAudioVoicesChanged(nullptr);
    act();
    mixed = platform::test_hooks::TakeNullAudio();
  }
  explicit LookWhenVoicesChange(void (*what)()) {
    act = what;
    mixed.clear();
    platform::test_hooks::OnNullAudioVoicesChanged(&Once);
  }
  // Removes the hook in case it never fired.
  ~LookWhenVoicesChange() { platform::test_hooks::OnNullAudioVoicesChanged(nullptr); }
};

TEST_F(WaveOut, TheFirstVoiceOnTheIdleDeviceOwesNothingToAnyoneLookingAtOnce) {
  // Five seconds with nothing attached, then a stream comes, and another
  // thread (a sound buffer read, a second voice coming) looks at once.
  platform::test_hooks::AdvanceClock(5000);
  // Drains whatever the clock advance produced, so only what follows is checked.
  platform::test_hooks::TakeNullAudio();
  {
    LookWhenVoicesChange look(&platform::test_hooks::CatchUpNullAudio);
    Open();
    // Catching up the moment the first voice attaches must mix no frames for the five idle
    // seconds.
    EXPECT_EQ(LookWhenVoicesChange::mixed.size() / 2, 0u) << "frames mixed";
  }
  auto samples = StereoFrames(10, 100);
  Write(Prepared(samples));
  platform::test_hooks::AdvanceClock(5);
  platform::test_hooks::CatchUpNullAudio();
  // 5 ms is 40 frames, all of them taken from the stream.
  EXPECT_EQ(platform::test_hooks::TakeNullAudio(), StereoFrames(10, 40));
}

TEST_F(WaveOut, AVoiceComingAsTheLastOneGoesOwesNothingForTheTimeBetween) {
  Open();
  EXPECT_EQ(Render(8), Silence(8));
  // As the stream goes, five seconds pass with nothing attached, and the
  // synthesizer comes.
  static HMIDIOUT synth = nullptr;
  {
    // On the close's voice change the clock jumps five seconds and the synthesizer opens, so a
    // voice arrives as the last one goes.
    LookWhenVoicesChange look([] {
      platform::test_hooks::AdvanceClock(5000);
      ASSERT_EQ(midiOutOpen(&synth, 0, 0, 0, 0), MMSYSERR_NOERROR);
    });
    ASSERT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
    stream_ = nullptr;
  }
  platform::test_hooks::AdvanceClock(10);
  platform::test_hooks::CatchUpNullAudio();
  const std::vector<std::int16_t> after = Join({LookWhenVoicesChange::mixed, platform::test_hooks::TakeNullAudio()});
  // Only the 10 ms after the synthesizer came are mixed, 80 frames, with none owed for the five
  // seconds between.
  ASSERT_EQ(after.size() / 2, 80u) << "frames mixed in 10 ms";
  EXPECT_EQ(after, Silence(80));
  ASSERT_EQ(midiOutClose(synth), MMSYSERR_NOERROR);
}

TEST_F(WaveOut, BadOpensAreRefused) {
  const auto open = [](WAVEFORMATEX format, DWORD_PTR callback, DWORD flags, UINT device = 0) {
    HWAVEOUT stream = nullptr;
    const MMRESULT result = waveOutOpen(&stream, device, &format, callback, 0, flags);
    if (stream != nullptr) waveOutClose(stream);
    return result;
  };
  WAVEFORMATEX adpcm = PcmFormat(1, 8, kRate);
  adpcm.wFormatTag = 2;
  WAVEFORMATEX threeChannels = PcmFormat(3, 16, kRate);
  WAVEFORMATEX badAlign = PcmFormat(2, 16, kRate);
  // 2 bytes does not match 2 channels × 16 bits / 8 = 4.
  badAlign.nBlockAlign = 2;
  const auto callback = reinterpret_cast<DWORD_PTR>(&Listen);
  EXPECT_EQ(open(adpcm, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(open(threeChannels, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(open(badAlign, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(open(PcmFormat(2, 12, kRate), 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(open(PcmFormat(2, 16, kRate), 0, 0x00040000), MMSYSERR_INVALFLAG);
  // CALLBACK_FUNCTION without a function is a bad parameter, while a window callback is refused as
  // unsupported.
  EXPECT_EQ(open(PcmFormat(2, 16, kRate), 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
  EXPECT_EQ(open(PcmFormat(2, 16, kRate), callback, CALLBACK_WINDOW), MMSYSERR_NOTSUPPORTED);
  // Device 7 lies past the only listed device, and WAVE_MAPPER counts as device 0.
  EXPECT_EQ(open(PcmFormat(2, 16, kRate), 0, CALLBACK_NULL, 7), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(open(PcmFormat(2, 16, kRate), 0, CALLBACK_NULL, WAVE_MAPPER), MMSYSERR_NOERROR);

  // A query opens nothing and needs no handle.
  const WAVEFORMATEX good = PcmFormat(1, 8, 11025);
  EXPECT_EQ(waveOutOpen(nullptr, 0, &good, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutOpen(nullptr, 0, &adpcm, 0, 0, WAVE_FORMAT_QUERY), WAVERR_BADFORMAT);
  // Without WAVE_FORMAT_QUERY, a null handle pointer is refused.
  EXPECT_EQ(waveOutOpen(nullptr, 0, &good, 0, 0, 0), MMSYSERR_INVALPARAM);
}

TEST_F(WaveOut, BadHeadersAndHandlesAreRefused) {
  Open();
  auto samples = StereoFrames(0, 4);
  WAVEHDR unprepared{};
  unprepared.lpData = reinterpret_cast<LPSTR>(samples.data());
  unprepared.dwBufferLength = 16;
  EXPECT_EQ(waveOutWrite(stream_, &unprepared, sizeof unprepared), WAVERR_UNPREPARED);
  EXPECT_EQ(waveOutWrite(stream_, nullptr, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutPrepareHeader(stream_, &unprepared, 32), MMSYSERR_INVALPARAM);
  WAVEHDR noData{};
  noData.dwBufferLength = 16;
  EXPECT_EQ(waveOutPrepareHeader(stream_, &noData, sizeof noData), MMSYSERR_INVALPARAM);

  WAVEHDR* endOnly = Prepared(samples, WHDR_ENDLOOP, 2);
  // An end-loop header with no begin-loop header queued is refused and kept out of the queue.
  EXPECT_EQ(waveOutWrite(stream_, endOnly, sizeof *endOnly), MMSYSERR_INVALPARAM);
  EXPECT_EQ(endOnly->dwFlags & WHDR_INQUEUE, 0u);

  auto more = StereoFrames(10, 4);
  WAVEHDR* queued = Prepared(more);
  Write(queued);
  EXPECT_EQ(waveOutWrite(stream_, queued, sizeof *queued), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutUnprepareHeader(stream_, queued, sizeof *queued), WAVERR_STILLPLAYING);
  // Close is refused while a header is still queued.
  EXPECT_EQ(waveOutClose(stream_), WAVERR_STILLPLAYING);
  MMTIME time{};
  EXPECT_EQ(waveOutGetPosition(stream_, nullptr, sizeof time), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveOutGetPosition(stream_, &time, 4), MMSYSERR_INVALPARAM);
  DWORD pitch = 0;
  EXPECT_EQ(waveOutGetPitch(stream_, &pitch), MMSYSERR_NOTSUPPORTED);
  UINT id = 99;
  // The handle reports device 0, the id it was opened with.
  EXPECT_EQ(waveOutGetID(stream_, &id), MMSYSERR_NOERROR);
  EXPECT_EQ(id, 0u);

  // Every call refuses a closed handle, and one that was never a handle.
  HWAVEOUT closed = stream_;
  ASSERT_EQ(waveOutReset(stream_), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutClose(stream_), MMSYSERR_NOERROR);
  stream_ = nullptr;
  // A header's address serves as a handle that was never opened.
  for (HWAVEOUT bad : {closed, reinterpret_cast<HWAVEOUT>(queued)}) {
    DWORD value = 0;
    EXPECT_EQ(waveOutWrite(bad, queued, sizeof *queued), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPrepareHeader(bad, queued, sizeof *queued), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutUnprepareHeader(bad, queued, sizeof *queued), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutPause(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutRestart(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutReset(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutBreakLoop(bad), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetPosition(bad, &time, sizeof time), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutSetVolume(bad, 0), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutGetVolume(bad, &value), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(bad), MMSYSERR_INVALHANDLE);
  }
  headers_.clear();
}

}  // namespace
