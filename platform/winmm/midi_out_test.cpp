/*
 * Plays the software synthesizer into the null audio device and judges it by measuring the
 * rendered samples. Each fixture test opens device 0 in SetUp and then discards what the null
 * device already holds. Play then renders a chosen number of frames and returns them interleaved
 * in stereo. TearDown closes the handle if the test left it open and restores full device volume,
 * which would otherwise outlast the test. The last test runs without the fixture, to show that a
 * missing sound font fails the open and that the next open with the default font succeeds.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "audio/null_audio_test_support.h"
#include "platform/testing/audio.h"
#include "platform/testing/tone.h"
#include "win/winmm.h"

namespace midi_out_test {

using namespace platform::test_hooks::null_audio;
namespace tone = platform::test_hooks::tone;

// Matches the rate NullAudioScope is given.
constexpr std::uint32_t kRate = 22050;
// The program number sent with a program change (0xC0).
constexpr DWORD kFlute = 73;

DWORD Message(int status, int data1, int data2 = 0) {
  // Packs the status into byte 0 and the data into bytes 1 and 2; for example Message(0x90, 69,
  // 112) is 0x704590.
  return static_cast<DWORD>(status | (data1 << 8) | (data2 << 16));
}

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

// The synthesizer on the null device at the tests' rate, the sound font
// checked first so that a machine without it fails here, saying why.
class MidiOut : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* font = platform::test_hooks::DefaultMidiSoundFont();
    ASSERT_TRUE(FileExists(font)) << "the General MIDI sound font " << font
                                  << " is missing: run scripts/setup.sh (package timgm6mb-soundfont)";
    ASSERT_EQ(midiOutOpen(&midi_, 0, 0, 0, 0), MMSYSERR_NOERROR);
    // Drops what was rendered before the test's own messages, so Play returns only later frames.
    platform::test_hooks::TakeNullAudio();
  }
  void TearDown() override {
    if (midi_ != nullptr) {
      EXPECT_EQ(midiOutClose(midi_), MMSYSERR_NOERROR);
    }
    // A null handle names device 0, so this resets the stored volume even after a test has closed
    // its handle.
    midiOutSetVolume(nullptr, 0xFFFFFFFF);
  }

  std::vector<std::int16_t> Play(std::uint32_t frames) {
    platform::test_hooks::RenderNullAudio(frames);
    return platform::test_hooks::TakeNullAudio();
  }

  NullAudioScope scope_{1000, kRate};
  HMIDIOUT midi_ = nullptr;
};

TEST_F(MidiOut, ANoteOfA4SoundsAt440HzFromTheNextMixAndFadesAfterItsNoteOff) {
  // 2205 frames of stereo make 4410 samples, all zero.
  EXPECT_EQ(Play(kRate / 10), std::vector<std::int16_t>(kRate / 10 * 2, 0)) << "silent before any note";

  ASSERT_EQ(midiOutShortMsg(midi_, Message(0xC0, kFlute)), MMSYSERR_NOERROR);
  // Note 69 is A4, 440 Hz.
  ASSERT_EQ(midiOutShortMsg(midi_, Message(0x90, 69, 112)), MMSYSERR_NOERROR);
  const std::vector<std::int16_t> held = Play(kRate / 2);
  // It starts within the first mix after the message (one pacing step of the device).
  EXPECT_LT(tone::FirstLoudFrame(held, 1), kRate / 100);
  // The measured window starts 0.1 s in, past the onset.
  const auto sounding = tone::LeftChannel(held, kRate / 10, kRate * 4 / 10);
  EXPECT_GT(tone::Rms(sounding), 300.0);
  // Within 2 % of 440 Hz, that is 8.8 Hz either side.
  EXPECT_NEAR(tone::StrongestFrequency(sounding, kRate, 100, 2000), 440.0, 440.0 * 0.02);

  ASSERT_EQ(midiOutShortMsg(midi_, Message(0x80, 69)), MMSYSERR_NOERROR);
  const std::vector<std::int16_t> released = Play(kRate * 2);
  const double justAfter = tone::Rms(tone::LeftChannel(released, 0, kRate / 50));
  // The last half second of the two seconds rendered after note off.
  const double later = tone::Rms(tone::LeftChannel(released, kRate * 3 / 2, kRate / 2));
  EXPECT_GT(justAfter, 100.0) << "the note fades rather than stopping dead";
  EXPECT_LT(later, justAfter / 10);
}

TEST_F(MidiOut, ResetReleasesHeldNotesAndVolumeScalesTheDeviceAcrossOpens) {
  midiOutShortMsg(midi_, Message(0xC0, kFlute));
  // Controller 64 at 127 holds notes, so the note off just below does not silence the note.
  midiOutShortMsg(midi_, Message(0xB0, 64, 127));  // sustain pedal down
  midiOutShortMsg(midi_, Message(0x90, 60, 100));
  midiOutShortMsg(midi_, Message(0x80, 60));
  const double full = tone::Rms(tone::LeftChannel(Play(kRate / 2), kRate / 4, kRate / 4));
  EXPECT_GT(full, 300.0) << "the pedal holds the note";

  // The device id names the device as a handle does; the volume outlasts the open.
  ASSERT_EQ(midiOutSetVolume(reinterpret_cast<HMIDIOUT>(static_cast<std::uintptr_t>(MIDI_MAPPER)), 0x40004000),
            MMSYSERR_NOERROR);
  DWORD volume = 0;
  ASSERT_EQ(midiOutGetVolume(midi_, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x40004000u);
  const double quarter = tone::Rms(tone::LeftChannel(Play(kRate / 4), 0, kRate / 4));
  EXPECT_LT(quarter, full / 2.5);

  ASSERT_EQ(midiOutReset(midi_), MMSYSERR_NOERROR);
  // Two seconds are rendered and dropped, letting the released notes die away.
  Play(kRate * 2);
  EXPECT_LT(tone::Rms(tone::LeftChannel(Play(kRate / 4), 0, kRate / 4)), 5.0);

  ASSERT_EQ(midiOutClose(midi_), MMSYSERR_NOERROR);
  midi_ = nullptr;
  // After the close, the null handle still reads the stored volume.
  ASSERT_EQ(midiOutGetVolume(nullptr, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0x40004000u);
  // midi_ is null now: it names the device for volume calls but is not an open handle for
  // messages.
  EXPECT_EQ(midiOutShortMsg(midi_, Message(0x90, 60, 100)), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiOut, LongMessagesNeedPreparedHeadersAndAreDoneWhenTheCallReturns) {
  // A General MIDI reset, then a stray byte and a message without its end byte, passed over.
  char data[] = {'\xF0', '\x7E', '\x7F', '\x09', '\x01', '\xF7', '\x42', '\xF0', '\x7E'};
  MIDIHDR header{};
  header.lpData = data;
  header.dwBufferLength = sizeof data;
  // dwFlags is still zero, so the header is not prepared.
  EXPECT_EQ(midiOutLongMsg(midi_, &header, sizeof header), MIDIERR_UNPREPARED);
  // The size is one byte short of MIDIHDR.
  EXPECT_EQ(midiOutPrepareHeader(midi_, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
  ASSERT_EQ(midiOutPrepareHeader(midi_, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags, MHDR_PREPARED);
  ASSERT_EQ(midiOutLongMsg(midi_, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags, MHDR_PREPARED | MHDR_DONE);
  ASSERT_EQ(midiOutUnprepareHeader(midi_, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(header.dwFlags & MHDR_PREPARED, 0u);
  // The header's address is not a key in the handle table.
  EXPECT_EQ(midiOutLongMsg(reinterpret_cast<HMIDIOUT>(&header), &header, sizeof header), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiOut, CapsNameASynthesizerWithItsVoicesAndPatchCachingIsNotSupported) {
  MIDIOUTCAPSA caps{};
  ASSERT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
  EXPECT_GE(caps.wVoices, 32);
  EXPECT_EQ(caps.wNotes, caps.wVoices);
  EXPECT_EQ(caps.dwSupport, MIDICAPS_VOLUME | MIDICAPS_LRVOLUME);
  WORD masks[128] = {};
  EXPECT_EQ(midiOutCachePatches(midi_, 0, masks, MIDI_CACHE_ALL), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(midiOutCacheDrumPatches(midi_, 0, masks, MIDI_CACHE_ALL), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(midiOutCachePatches(nullptr, 0, masks, MIDI_CACHE_ALL), MMSYSERR_INVALHANDLE);
  HMIDIOUT other = nullptr;
  // Only CALLBACK_NULL is accepted on MIDI, unlike waveOutOpen, which takes function callbacks.
  EXPECT_EQ(midiOutOpen(&other, 0, 1, 0, CALLBACK_FUNCTION), MMSYSERR_NOTSUPPORTED);
}

TEST(MidiOutWithoutSoundFont, OpeningFailsClearlyAndTheNextOpenWithTheFontWorks) {
  NullAudioScope scope(1000, kRate);
  // Create fails on this path; passing nullptr afterwards restores the default font before the
  // next open.
  platform::test_hooks::UseMidiSoundFont("/nonexistent/velmor-test/none.sf2");
  HMIDIOUT midi = nullptr;
  EXPECT_EQ(midiOutOpen(&midi, 0, 0, 0, 0), MMSYSERR_NODRIVER);
  EXPECT_EQ(midi, nullptr);
  platform::test_hooks::UseMidiSoundFont(nullptr);
  ASSERT_EQ(midiOutOpen(&midi, 0, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(midi), MMSYSERR_NOERROR);
}

}  // namespace midi_out_test
