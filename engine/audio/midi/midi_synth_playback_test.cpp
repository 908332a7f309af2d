// A tune as the program plays it: a MIDI resource made by our sound writer,
// played by the audio manager's MIDI object through the MIDI map on the
// layer's synthesizer, mixed into the null device and read back there note
// by note. With VELMOR_SOUND_RECORDING naming a folder, the recording is
// also written there as "midi_tune.wav".
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/drivers/drivers_test_support.h"
#include "audio/sound_devices.h"
#include "midi_text.h"
#include "os/os.h"
#include "platform/testing/audio.h"
#include "platform/testing/clock.h"
#include "platform/testing/tone.h"
#include "platform/testing/wav_file.h"
#include "sound_writer.h"
#include "timer/timer.h"

namespace vorlak::audio {
namespace midi_synth_playback_test {

constexpr std::uint32_t kRate = 44100;
// A flute rising through A4, C5 and E5 (half a second each) to A5 (a second).
constexpr const char* kTune =
    "0 tempo 500000\n0 program 1 73\n0 control 1 7 110\n0 on 1 69 100\n96 off 1 69\n0 on 1 72 100\n96 off 1 72\n"
    "0 on 1 76 100\n96 off 1 76\n0 on 1 81 100\n192 off 1 81\n0 end\n";

bool FileExists(const char* path) {
  struct stat info {};
  return stat(path, &info) == 0;
}

class MidiSynthPlayback : public drivers::test_support::OutputDriversTest {
 protected:
  void SetUp() override {
    OutputDriversTest::SetUp();
    if (HasFatalFailure()) return;
    const char* font = platform::test_hooks::DefaultMidiSoundFont();
    ASSERT_TRUE(FileExists(font)) << "the General MIDI sound font " << font
                                  << " is missing: run scripts/setup.sh (package timgm6mb-soundfont)";
    platform::test_hooks::UseWaveOutputs({});  // the synthesizer mixes into the null device
    UseSoundDevices(nullptr);
    mixer::UseOutputDriverLayer(nullptr);
    ASSERT_EQ(timerInit(), 0);
    WriteSettings(std::string(kWideOutput) + "[Audio]\r\nDefaultMidiDevice=0\r\n");
    ASSERT_EQ(audioInit(), 0);
  }
  void TearDown() override {
    audioTerm();
    if (handle_ != 0) memFreeHandle(handle_);
    timerTerm();
    OutputDriversTest::TearDown();
  }

  static void Listen(AOBJ, const AudioNotification* notification, std::uintptr_t userData) {
    if (notification->code == kAudioFinished) *reinterpret_cast<bool*>(userData) = true;
  }

  MemHandle handle_ = 0;
};

TEST_F(MidiSynthPlayback, EachNoteOfATuneSoundsAtItsPitchInTurn) {
  sndw::MidiParts parts;
  std::string error;
  const auto track = sndw::MidiTrackFromText(kTune, &error);
  ASSERT_TRUE(track.has_value()) << error;
  parts.tracks.push_back(*track);
  const auto resource = sndw::WriteMidi(parts);
  ASSERT_TRUE(resource.has_value());
  handle_ = memAllocHandle(static_cast<std::uint32_t>(resource->size()));
  std::memcpy(memGetPointer(handle_), resource->data(), resource->size());
  const AOBJ object = audioNewFromHandle(handle_);
  ASSERT_NE(object, nullptr) << audioGetError();
  ASSERT_EQ(audioOpen(object, kAudioDefaultDevice), 0);
  platform::test_hooks::TakeNullAudio();
  bool ended = false;
  ASSERT_EQ(audioPlay(object, &Listen, reinterpret_cast<std::uintptr_t>(&ended)), 0);
  for (std::uint32_t ms = 0; ms < 2600; ++ms) {
    platform::test_hooks::AdvanceClock(1);
    platform::test_hooks::WaitForDueTimers();
    platform::test_hooks::CatchUpNullAudio();
    osSleep(0);
  }
  EXPECT_TRUE(ended);
  const std::vector<std::int16_t> played = platform::test_hooks::TakeNullAudio();
  if (const char* folder = std::getenv("VELMOR_SOUND_RECORDING")) platform::test_hooks::WriteStereoWav(std::string(folder) + "/midi_tune.wav", played, kRate);
  namespace tone = platform::test_hooks::tone;
  struct Note {
    std::uint32_t startMs;
    double hertz;
  };
  for (const Note& note : {Note{0, 440.0}, Note{500, 523.25}, Note{1000, 659.26}, Note{1500, 880.0}}) {
    const auto heard = tone::LeftChannel(played, kRate * (note.startMs + 100) / 1000, kRate * 3 / 10);
    EXPECT_GT(tone::Rms(heard), 300.0) << note.hertz;
    EXPECT_NEAR(tone::StrongestFrequency(heard, kRate, 100, 2000), note.hertz, note.hertz * 0.02) << note.startMs;
  }
  EXPECT_EQ(audioClose(object), 0);
  EXPECT_EQ(audioDispose(object), 0);
}

}  // namespace midi_synth_playback_test
}  // namespace vorlak::audio
