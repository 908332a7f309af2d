/*
 * Tests the audio manager's start and stop through the AudioTest fixture, which records each
 * device call in a log that TakeLog returns and clears. The mixer starts before the MIDI map and
 * stops before it. A failed start reports its error through both the return value and
 * audioGetError, and leaves nothing started. Settings written before audioInit decide whether the
 * MIDI map starts, whether a cached MIDI map is opened, and which default wave device is kept.
 */
#include "audio/audio_test_support.h"
#include "audio/decode/wave_decoder.h"
#include "platform/testing/audio.h"

namespace vorlak::audio::test_support {
namespace {

using AudioManager = AudioTest;

TEST_F(AudioManager, StartsTheDevicesRegistersDecodersAndStopsThemAgain) {
  ASSERT_EQ(audioInit(), 0);
  EXPECT_EQ(TakeLog(), (CallLog{"StartMixer", "StartMidiMap"}));
  EXPECT_NE(audioFindDecoder(0), nullptr);
  EXPECT_NE(audioFindDecoder(1), nullptr);
  // A second start keeps what runs.
  ASSERT_EQ(audioInit(), 0);
  // The second audioInit calls no device start.
  EXPECT_EQ(TakeLog(), CallLog{});

  audioTerm();
  EXPECT_EQ(TakeLog(), (CallLog{"StopMixer", "StopMidiMap"}));
  // After audioTerm, no decoder is found any more.
  EXPECT_EQ(audioFindDecoder(0), nullptr);
}

TEST_F(AudioManager, DeviceFailuresAtStart) {
  struct Case {
    std::uint16_t mixer;
    std::uint16_t midiMap;
    AudioErr expected;
    CallLog calls;
  };
  // Each row feeds these start results to the mixer and the MIDI map. In these rows 4 gives
  // kAudioErrDeviceInUse, and 1 or 7 gives kAudioErrNoStart. A MIDI map failure stops the mixer
  // that had already started.
  const Case cases[] = {
      {4, 0, kAudioErrDeviceInUse, {"StartMixer"}},
      {1, 0, kAudioErrNoStart, {"StartMixer"}},
      {0, 4, kAudioErrDeviceInUse, {"StartMixer", "StartMidiMap", "StopMixer"}},
      {0, 7, kAudioErrNoStart, {"StartMixer", "StartMidiMap", "StopMixer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.mixer << " " << c.midiMap);
    devices_.mixerResult = c.mixer;
    devices_.midiMapResult = c.midiMap;
    EXPECT_EQ(audioInit(), c.expected);
    EXPECT_EQ(audioGetError(), c.expected);
    EXPECT_EQ(TakeLog(), c.calls);
    // Nothing was left started: stopping does nothing.
    audioTerm();
    EXPECT_EQ(TakeLog(), CallLog{});
  }
}

TEST_F(AudioManager, WithoutMidiTheMidiMapNeverStarts) {
  // fEnableMidi=no keeps the MIDI map from being started or stopped.
  WriteSettings("[Audio]\r\nfEnableMidi=no\r\n");
  ASSERT_EQ(audioInit(), 0);
  audioTerm();
  EXPECT_EQ(TakeLog(), (CallLog{"StartMixer", "StopMixer"}));
}

TEST_F(AudioManager, TheCachedMidiMapIsHeldOnlyWhileActive) {
  WriteSettings("[Audio]\r\nfCacheDefaultMidiDevice=1\r\n");
  ASSERT_EQ(audioInit(), 0);
  ASSERT_EQ(audioSetActive(0), 0);
  ASSERT_EQ(audioSetActive(1), 0);
  audioTerm();
  // The cached map on device 0 is opened at start and again on reactivation. It is closed when the
  // manager goes inactive and at audioTerm. Going inactive also frees idle mixer devices.
  EXPECT_EQ(TakeLog(), (CallLog{"StartMixer", "StartMidiMap", "OpenCachedMidiMap(0)", "CloseMidiMap",
                                "FreeIdleMixerDevices", "OpenCachedMidiMap(0)", "CloseMidiMap", "StopMixer",
                                "StopMidiMap"}));
}

TEST_F(AudioManager, StoppingTheManagerEndsEveryObject) {
  Start();
  TestObject closed = Make();
  TestObject playing = MakeOpen();
  ASSERT_EQ(audioPlay(playing, nullptr, 0), 0);
  // Clearing the log leaves only audioTerm's calls to compare.
  log_.clear();
  audioTerm();
  // Only the playing object is stopped and closed. Both objects are disposed before the devices
  // stop.
  EXPECT_EQ(TakeLog(), (CallLog{"StopDevice", "CloseDevice", "Dispose", "Dispose", "StopMixer", "StopMidiMap"}));
  // After audioTerm the closed object's handle is refused.
  EXPECT_EQ(audioDispose(closed), kAudioErrBadObject);
  EXPECT_EQ(State().objects, nullptr);
}

TEST_F(AudioManager, TheWaveDeviceSettingNeedsThatManyDevices) {
  WriteSettings("[Audio]\r\nDefaultWaveDevice=1\r\n");
  // With no wave outputs, the setting of 1 names no device and the default falls back to 0. With
  // one output, 1 is kept.
  platform::test_hooks::UseWaveOutputs({});
  ASSERT_EQ(audioInit(), 0);
  EXPECT_EQ(audioGetDefaultWaveDevice(), 0);  // only the null device
  audioTerm();
  platform::test_hooks::UseWaveOutputs({"Speakers"});
  ASSERT_EQ(audioInit(), 0);
  EXPECT_EQ(audioGetDefaultWaveDevice(), 1);
}

}  // namespace
}  // namespace vorlak::audio::test_support
