/*
 * Tests the wave and MIDI device lists and their caps records, the MIDI device's one-holder
 * reservation, and the empty registry. The wave tests replace the listed outputs through test
 * hooks, and the fixture's TearDown clears that list so the next test lists the desktop's outputs
 * again. The environment cases set the two variables with scoped overrides and rebuild the list
 * under each pair of values. The MIDI reservation test closes each handle it opens, because the
 * reservation lives in process-wide state that later tests share.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "platform/testing/audio.h"
#include "platform/testing/environment.h"
#include "win/advapi.h"
#include "win/winmm.h"

namespace {

using platform::test_support::ScopedEnvironment;

class WaveDevices : public ::testing::Test {
 protected:
  // The hook drops the cached names, so the next wave call lists the driver's outputs instead of
  // the names a previous test chose.
  void TearDown() override { platform::test_hooks::UseDesktopWaveOutputs(); }

  // EXPECT rather than ASSERT lets the test go on after a failed call; the name is then the empty
  // string of the zeroed record.
  static std::string NameOf(UINT id) {
    WAVEOUTCAPSA caps{};
    EXPECT_EQ(waveOutGetDevCapsA(id, &caps, sizeof caps), MMSYSERR_NOERROR);
    return caps.szPname;
  }
};

// UseWaveOutputs always appends the null device, so an empty list gives one device and two names
// give three, with the null device last.
TEST_F(WaveDevices, TheNullDeviceFollowsTheTestsOutputsAndIsThereWithoutAny) {
  platform::test_hooks::UseWaveOutputs({});
  ASSERT_EQ(waveOutGetNumDevs(), 1u);
  EXPECT_EQ(NameOf(0), "Null Output");

  platform::test_hooks::UseWaveOutputs({"Speakers", "Headphones"});
  ASSERT_EQ(waveOutGetNumDevs(), 3u);
  EXPECT_EQ(NameOf(0), "Speakers");
  EXPECT_EQ(NameOf(1), "Headphones");
  EXPECT_EQ(NameOf(2), "Null Output");
}

// The desktop's own outputs are followed by the null device only where it
// was chosen: a headless run, or the player's setting. Elsewhere a machine
// without a sound output has no wave device, and nothing opens.
TEST_F(WaveDevices, TheNullDeviceFollowsTheDesktopsOutputsOnlyWhereItIsChosen) {
  using Value = std::optional<std::string>;
  // listed says whether the null device must end the list under that pair of values.
  const struct {
    const char* what;
    Value headless, nullAudio;
    bool listed;
  } cases[] = {
      {"a headless run", "1", std::nullopt, true},
      {"the player's setting", "0", "1", true},
      {"neither", std::nullopt, std::nullopt, false},
      {"both off", "0", "0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnvironment headless("VELMOR_HEADLESS", c.headless);
    const ScopedEnvironment nullAudio("VELMOR_NULL_AUDIO", c.nullAudio);
    // The list is taken once and then cached, so it is cleared after the variables change;
    // otherwise it would keep the previous case's choice.
    platform::test_hooks::UseDesktopWaveOutputs();
    const UINT count = waveOutGetNumDevs();
    // Wherever the null device appears, it may only be last: each id below count - 1 must name a
    // desktop output.
    for (UINT id = 0; id + 1 < count; ++id) EXPECT_NE(NameOf(id), "Null Output") << id;
    if (c.listed) {
      ASSERT_GE(count, 1u);
      EXPECT_EQ(NameOf(count - 1), "Null Output");
      continue;
    }
    // When the null device is not chosen, a machine with outputs lists only those; only an empty
    // list goes on to the open check.
    if (count != 0) {
      EXPECT_NE(NameOf(count - 1), "Null Output");
      continue;
    }
    // No device: the mapper has nothing to play on.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0};
    HWAVEOUT out = nullptr;
    // The mapper skips waveOutOpen's id check, so with a valid format this error comes from
    // looking up an output for it; the handle stays null because waveOutOpen clears it first.
    EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(WaveDevices, CapsDescribeEveryFormatAndCutLongNames) {
  // MAXPNAMELEN is 32, so a 40-character name keeps 31 characters plus its terminating zero.
  platform::test_hooks::UseWaveOutputs({std::string(40, 'x')});
  WAVEOUTCAPSA caps{};
  ASSERT_EQ(waveOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_EQ(std::string(caps.szPname), std::string(31, 'x'));
  EXPECT_EQ(caps.dwFormats, 0xFFFu);
  EXPECT_EQ(caps.wChannels, 2);
  EXPECT_EQ(caps.vDriverVersion, 0x0400u);
  // In this 52-byte layout the name begins at offset 8, which the short-record test below relies
  // on.
  EXPECT_EQ(sizeof caps, 52u);
}

TEST_F(WaveDevices, BadIdsNullPointersAndShortRecords) {
  platform::test_hooks::UseWaveOutputs({"Speakers"});
  WAVEOUTCAPSA caps{};
  EXPECT_EQ(waveOutGetDevCapsA(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  // The caps call treats WAVE_MAPPER as an ordinary id, and it is far above the two listed ids.
  EXPECT_EQ(waveOutGetDevCapsA(WAVE_MAPPER, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(waveOutGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);

  // Only as many bytes as the caller has room for are written.
  unsigned char bytes[sizeof(WAVEOUTCAPSA)];
  // The 0xAB fill shows which bytes the call wrote and which it left alone.
  std::memset(bytes, 0xAB, sizeof bytes);
  // With capsSize 10, only the first 10 bytes are copied: the two ids, the version and the first
  // two name characters, at offsets 8 and 9.
  ASSERT_EQ(waveOutGetDevCapsA(0, reinterpret_cast<WAVEOUTCAPSA*>(bytes), 10), MMSYSERR_NOERROR);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes) + 8, 2), "Sp");
  EXPECT_EQ(bytes[10], 0xAB);
}

// The MIDI side lists one device whatever the wave hooks hold. Voices come from a loaded
// synthesizer, or the default before the first open, so the test checks only that the count is
// nonzero.
TEST(MidiDevices, OneSynthesizerWithItsCapsAndArgumentChecks) {
  ASSERT_EQ(midiOutGetNumDevs(), 1u);
  MIDIOUTCAPSA caps{};
  ASSERT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_STREQ(caps.szPname, "Software Synthesizer");
  EXPECT_NE(caps.wVoices, 0);
  EXPECT_EQ(midiOutGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(midiOutGetDevCapsA(MIDI_MAPPER, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(midiOutGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
}

TEST(MidiDevices, TheDeviceIsReservedByOneOpenerAtATimeAlsoThroughTheMapper) {
  HMIDIOUT first = nullptr;
  HMIDIOUT second = nullptr;
  ASSERT_EQ(midiOutOpen(&first, 0, 0, 0, 0), MMSYSERR_NOERROR);
  // While the first handle is held, a second open fails by id 0 and through the mapper alike, and
  // midiOutOpen leaves second null.
  EXPECT_EQ(midiOutOpen(&second, 0, 0, 0, 0), MMSYSERR_ALLOCATED);
  EXPECT_EQ(midiOutOpen(&second, MIDI_MAPPER, 0, 0, 0), MMSYSERR_ALLOCATED);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(midiOutClose(first), MMSYSERR_NOERROR);
  // Close removes the key from the handle table, so closing the same handle again finds nothing.
  EXPECT_EQ(midiOutClose(first), MMSYSERR_INVALHANDLE);

  ASSERT_EQ(midiOutOpen(&second, MIDI_MAPPER, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(midiOutClose(second), MMSYSERR_NOERROR);
  // Only id 0 exists.
  EXPECT_EQ(midiOutOpen(&second, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(midiOutOpen(nullptr, 0, 0, 0, 0), MMSYSERR_INVALPARAM);
}

// The registry has no keys below its roots, so any named subkey is missing and the result is set
// to null even when the call fails.
TEST(Registry, ThePlaybackPreferenceIsNeverThere) {
  HKEY key = HKEY_USERS;
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Multimedia\\Sound Mapper", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);

  // The root itself opens, and holds no value.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &key), ERROR_SUCCESS);
  char data[32] = "";
  DWORD type = 0;
  DWORD size = sizeof data;
  EXPECT_EQ(RegQueryValueExA(key, "Playback", nullptr, &type, reinterpret_cast<LPBYTE>(data), &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

  // Any value other than the four root handles is rejected; here it is the address of a local
  // buffer.
  const HKEY bogus = reinterpret_cast<HKEY>(&data);
  EXPECT_EQ(RegOpenKeyExA(bogus, nullptr, 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExA(bogus, "Playback", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  // The null result pointer is checked before the key.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

}  // namespace
