// The MIDI object as the audio manager plays it: a resource made by our
// sound writer, paced by the timer manager on the layer's manual clock,
// sent through the MIDI map to a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/audio_state.h"
#include "audio/midi/midi_object.h"
#include "audio/midi/midi_test_support.h"
#include "audio/sound_devices.h"
#include "config/engine_settings_test_support.h"
#include "midi_text.h"
#include "os/os.h"
#include "platform/testing/clock.h"
#include "sound_writer.h"
#include "timer/timer.h"

namespace vorlak::audio::midi {
namespace midi_object_test {

using test_support::RecordingDevice;
using test_support::SynthesizerCaps;

// Play begins at this clock ms, so Sent subtracts it; Told keeps raw times and the tests subtract
// it themselves.
constexpr std::uint32_t kClockStart = 1000;

// The MIDI map alone under the audio manager.
class MapOnlyDevices final : public SoundDevices {
 public:
  // Returns 0 without starting a mixer; only the MIDI map is brought up.
  std::uint16_t StartMixer() override { return 0; }
  void StopMixer() override {}
  void FreeIdleMixerDevices() override {}
  // The map's own init result, narrowed to the 16 bits this interface returns.
  std::uint16_t StartMidiMap() override { return static_cast<std::uint16_t>(midiMapInit()); }
  void StopMidiMap() override { midiMapTerm(); }
  // This set of devices keeps no cached MIDI map.
  void* OpenCachedMidiMap(std::uint16_t) override { return nullptr; }
  void CloseMidiMap(void*) override {}
};

// One notification as Listen records it: its code, the clock ms it came at, and a cue's text.
struct Told {
  std::uint16_t code;
  std::uint32_t at;  // clock ms
  std::string text;
  bool operator==(const Told&) const = default;
};

void Listen(AOBJ, const AudioNotification* notification, std::uintptr_t userData) {
  std::string text;
  // Only cues carry text, and value holds its length, so it is copied by length.
  if (notification->code == kAudioCue) text.assign(notification->text, notification->value);
  // userData is the address of the fixture's told_, as the tests pass it.
  reinterpret_cast<std::vector<Told>*>(userData)->push_back({notification->code, timeGetTime(), text});
}

class MidiObjectTest : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  void SetUp() override {
    EngineSettingsTest::SetUp();
    if (HasFatalFailure()) return;
    // The manual clock goes in before timerInit and audioInit, so they start on it.
    platform::test_hooks::UseManualClock(kClockStart);
    // A fresh recording device with synthesizer capabilities, so nothing recorded carries over
    // between tests.
    Device() = RecordingDevice{};
    Device().caps = SynthesizerCaps();
    // MIDI out calls go to the recording device, and the audio manager sees only MapOnlyDevices.
    UseMidiOutCalls(&RecordingDevice::Calls());
    UseSoundDevices(&devices_);
    ASSERT_EQ(timerInit(), 0);
    // Written before audioInit, naming MIDI device 0 as the default.
    WriteSettings("[Audio]\r\nDefaultMidiDevice=0\r\n");
    ASSERT_EQ(audioInit(), 0);
  }

  void TearDown() override {
    // Audio stops before the timers that pace it; the resource handles are freed only after both.
    audioTerm();
    timerTerm();
    for (MemHandle handle : handles_) memFreeHandle(handle);
    UseSoundDevices(nullptr);
    UseMidiOutCalls(nullptr);
    platform::test_hooks::UseRealClock();
    EngineSettingsTest::TearDown();
  }

  static RecordingDevice& Device() { return RecordingDevice::Current(); }

  // Writes the track texts into a resource with the sound writer, copies it into a handle the
  // fixture frees at teardown, and hands that to the audio manager; division is ticks per quarter
  // note.
  AOBJ Make(const std::vector<std::string>& tracks, std::uint16_t division = 96) {
    sndw::MidiParts parts;
    parts.division = division;
    for (const auto& text : tracks) {
      std::string error;
      auto track = sndw::MidiTrackFromText(text, &error);
      EXPECT_TRUE(track.has_value()) << error;
      // A text that fails to parse fails the test and adds an empty track, so the rest is still
      // written.
      parts.tracks.push_back(track.value_or(std::vector<std::uint8_t>{}));
    }
    const auto resource = sndw::WriteMidi(parts);
    EXPECT_TRUE(resource.has_value());
    const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(resource->size()));
    std::memcpy(memGetPointer(handle), resource->data(), resource->size());
    handles_.push_back(handle);
    // Null when the manager refuses the container; audioGetError tells why.
    return audioNewFromHandle(handle);
  }

  AudioErr OpenAndPlay(AOBJ object) {
    if (const AudioErr error = audioOpen(object, 0)) return error;
    // Drops what opening sent, so the checks see only what play sends.
    Device().Take();
    return audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&told_));
  }

  // The clock moves one millisecond at a time; each time the timers due
  // fire and the main thread runs what they posted.
  void Run(std::uint32_t ms) {
    for (std::uint32_t i = 0; i < ms; ++i) {
      platform::test_hooks::AdvanceClock(1);
      platform::test_hooks::WaitForDueTimers();
      osSleep(0);
    }
  }

  // The messages sent so far, each with its clock ms after the start.
  std::vector<std::pair<DWORD, std::uint32_t>> Sent() const {
    std::vector<std::pair<DWORD, std::uint32_t>> sent;
    // shortMessages and shortTimes run in step: index i holds one message and its send time.
    for (std::size_t i = 0; i < Device().shortMessages.size(); ++i) {
      sent.emplace_back(Device().shortMessages[i], Device().shortTimes[i] - kClockStart);
    }
    return sent;
  }

  std::vector<Told> told_;

 private:
  MapOnlyDevices devices_;
  std::vector<MemHandle> handles_;
};

// Within one millisecond after its tick's time.
void ExpectSentAt(const std::vector<std::pair<DWORD, std::uint32_t>>& sent,
                  const std::vector<std::pair<DWORD, std::uint32_t>>& expected) {
  // The size is asserted first because the loop indexes expected by sent's index.
  ASSERT_EQ(sent.size(), expected.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].first, expected[i].first) << i;
    EXPECT_GE(sent[i].second, expected[i].second) << std::hex << sent[i].first;
    EXPECT_LE(sent[i].second, expected[i].second + 2) << std::hex << sent[i].first;
  }
}

TEST_F(MidiObjectTest, PlaysEachEventOnTheClockAtItsTicksTimeAndTellsTheEnd) {
  // At 96 ticks and 500000 us, 96 ticks are 500 ms: the note ends at 500 and the tempo changes at
  // 1000. At 250000 us the next note lasts 250 ms, to 1250. The cue at 48 ticks falls at 250.
  const AOBJ object = Make({"0 program 1 73\n0 on 1 69 100\n96 off 1 69\n96 tempo 250000\n0 on 1 71 90\n96 off 1 71\n0 end\n",
                            "48 cue Halfway\n0 end\n"});
  ASSERT_NE(object, nullptr) << audioGetError();
  EXPECT_GE(audioGetLength(object), 1250);
  EXPECT_LE(audioGetLength(object), 1252);
  ASSERT_EQ(OpenAndPlay(object), 0);
  Run(1400);
  // 0x0049C0 is a program change with one data byte, 73 = 0x49; 0x644590 packs 0x90, key 69 =
  // 0x45, velocity 100 = 0x64.
  ExpectSentAt(Sent(), {{0x0049C0, 0}, {0x644590, 0}, {0x004580, 500}, {0x5A4790, 1000}, {0x004780, 1250}});
  ASSERT_EQ(told_.size(), 3u);
  EXPECT_EQ(told_[0].code, kAudioStarted);
  EXPECT_EQ(told_[1].code, kAudioCue);
  EXPECT_EQ(told_[1].text, "Halfway");
  EXPECT_EQ(told_[2].code, kAudioFinished);
  EXPECT_LE(told_[2].at - kClockStart, 1253u);
}

// Timers that fire late delay only their own event: the next one is still
// due at its tick's time, so lateness never adds up over a tune.
TEST_F(MidiObjectTest, LateTimersDelayOnlyTheirOwnEventsAndTheTuneKeepsItsTime) {
  // A minute of notes 125 ms apart (24 ticks at 96 a quarter, 500000 us),
  // each held for half that.
  std::string text;
  constexpr int kNotes = 480;
  // The first note starts at 0 and each later one 12 ticks after the previous off: starts 24 ticks
  // = 125 ms apart, offs 62.5 ms in.
  for (int i = 0; i < kNotes; ++i) text += (i == 0 ? "0" : "12") + std::string(" on 1 60 100\n12 off 1 60\n");
  text += "0 end\n";
  const AOBJ object = Make({text});
  ASSERT_NE(object, nullptr) << audioGetError();
  ASSERT_EQ(OpenAndPlay(object), 0);
  // The clock moves in jumps of 1 to 8 ms: a timer fires up to 7 ms late.
  std::uint32_t seed = 12345;
  // 61000 ms covers the 60000 ms tune with room for the last timers.
  for (std::uint32_t elapsed = 0; elapsed < 61000;) {
    // A fixed seed makes the jumps the same every run.
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t jump = 1 + (seed >> 16) % 8;
    platform::test_hooks::AdvanceClock(jump);
    elapsed += jump;
    platform::test_hooks::WaitForDueTimers();
    osSleep(0);
  }
  const auto sent = Sent();
  // Two messages per note: its on and its off.
  ASSERT_EQ(sent.size(), static_cast<std::size_t>(2 * kNotes));
  double latest = 0;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    // Even indices are ons at 125 ms steps; odd ones are offs 62.5 ms later.
    const double due = 125.0 * static_cast<double>(i / 2) + (i % 2 == 0 ? 0 : 62.5);
    EXPECT_GE(sent[i].second, due) << "event " << i;
    // Each event is measured against its own tick time, so any drift over the minute would show
    // here.
    latest = std::max(latest, sent[i].second - due);
  }
  // Its timer's lateness, and the millisecond a wait adds to reach the tick.
  EXPECT_LE(latest, 8.0);
}

TEST_F(MidiObjectTest, ARateOfTwoHalvesTheWaitsAndRatesOutsideItsRangeAreRefused) {
  const AOBJ object = Make({"0 on 1 60 100\n96 off 1 60\n96 on 1 62 100\n0 end\n"});
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(audioOpen(object, 0), 0);
  AudioRecord& record = *FindObject(object);
  // 128 and 0x2000000 are both refused; 0x20000 is a rate of two in 16.16.
  EXPECT_EQ(record.SetRate(128), kAudioErrRate);
  EXPECT_EQ(record.SetRate(0x2000000), kAudioErrRate);
  ASSERT_EQ(record.SetRate(0x20000), 0);
  Device().Take();
  ASSERT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&told_)), 0);
  Run(600);
  // 96 ticks are 500 ms of music, 250 ms on the clock at rate two; 192 ticks come at 500.
  ExpectSentAt(Sent(), {{0x643C90, 0}, {0x003C80, 250}, {0x643E90, 500}});
}

TEST_F(MidiObjectTest, StartingInTheMiddleSendsTheSetupSectionFirst) {
  // Program and volume before the marker at tick 1; the note at tick 481 comes about 2505 ms in,
  // past the 2000 ms seek.
  const AOBJ object = Make({"0 program 1 73\n0 control 1 7 100\n1 marker setup end\n480 on 1 60 100\n96 off 1 60\n0 end\n"});
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(audioOpen(object, 0), 0);
  ASSERT_EQ(audioSeek(object, 2000), 0);
  Device().Take();
  ASSERT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&told_)), 0);
  Run(1200);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].first, 0x0049C0u);
  // Control change 0xB0, controller 7, value 100, sent before the note though it lies before the
  // seek point.
  EXPECT_EQ(sent[1].first, 0x6407B0u);
  EXPECT_EQ(sent[2].first, 0x643C90u);
}

TEST_F(MidiObjectTest, SeekingPastTheEndAndPlayingAtTheEndAreRefused) {
  const AOBJ object = Make({"0 on 1 60 100\n96 off 1 60\n0 end\n"});
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(audioOpen(object, 0), 0);
  // The tune ends near 500 ms; the refused seek leaves the position at the end.
  EXPECT_EQ(audioSeek(object, 5000), kAudioErrPastEnd);
  EXPECT_EQ(audioGetPosition(object), audioGetLength(object));
  EXPECT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&told_)), kAudioErrPastEnd);
}

TEST_F(MidiObjectTest, StoppingSilencesTheSoundingNotesAndNothingFollows) {
  // The note lasts 960 ticks, about 5000 ms, so it still sounds at 100 ms; stopping sends its off,
  // and the next 500 ms bring nothing.
  const AOBJ object = Make({"0 on 1 60 100\n960 off 1 60\n0 end\n"});
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(OpenAndPlay(object), 0);
  Run(100);
  ASSERT_EQ(audioStop(object), 0);
  Run(500);
  EXPECT_EQ(Device().Take(), (std::vector<std::string>{"643C90", "003C80"}));
  ASSERT_EQ(told_.back().code, kAudioStopped);
}

TEST_F(MidiObjectTest, ContainersTheSequencerCannotPlayAreRefused) {
  // MsFor divides by 1000 × division, so a division of 0 cannot be played.
  EXPECT_EQ(Make({"0 end\n"}, 0), nullptr) << "a division of 0";
  EXPECT_EQ(audioGetError(), kAudioErrUnsupported);
  sndw::MidiParts parts;
  parts.division = 96;
  parts.trackCount = 1;
  // Two tracks written under a declared count of one.
  parts.tracks = {{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}, {0x00, 0x91, 0x3C, 0x64}};
  const auto resource = sndw::WriteMidi(parts);
  const MemHandle handle = memAllocHandle(static_cast<std::uint32_t>(resource->size()));
  std::memcpy(memGetPointer(handle), resource->data(), resource->size());
  const AOBJ object = audioNewFromHandle(handle);
  ASSERT_NE(object, nullptr) << "tracks beyond the declared count are left out";
  // Made but not played, the counted track has not ended.
  EXPECT_EQ(static_cast<MidiAudioObject*>(FindObject(object))->sequencer().AllEnded(), false);
  // Disposed before its handle is freed; this handle is not in handles_, so the test frees it
  // itself.
  audioDispose(object);
  memFreeHandle(handle);
}

}  // namespace midi_object_test
}  // namespace vorlak::audio::midi
