/*
 * Drives the midi map through the recording device's table of midiOut calls and checks, from the
 * device's log, what reaches the device: opens and closes, resets, translated short messages, long
 * messages and cache calls. Each test starts with a fresh recording device that has synthesizer
 * caps, and with a freshly initialized map. Settings rewrites the MidiMap settings and initializes
 * again, because targets read settings only when they are made. In the log, a short message
 * appears in hex with the status byte last, and a long message of N bytes appears as "sysex N".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/midi/midi_map.h"
#include "audio/midi/midi_test_support.h"
#include "config/engine_settings_test_support.h"
#include "res/res.h"
#include "res/res_test_support.h"

namespace midi_map_test {

using vorlak::audio::midi::UseMidiOutCalls;
using vorlak::audio::midi::test_support::RecordingDevice;
using vorlak::audio::midi::test_support::SynthesizerCaps;
using Log = std::vector<std::string>;

// Packs a short message the way midiOutShortMsg takes it, with the status in the low byte:
// Msg(0x90, 60, 100) is 0x643C90, which the log shows as "643C90".
DWORD Msg(int status, int data1, int data2 = 0) { return static_cast<DWORD>(status | (data1 << 8) | (data2 << 16)); }

class MidiMapTest : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  void SetUp() override {
    EngineSettingsTest::SetUp();
    // If the settings setup failed, the map is not set up on top of it.
    if (HasFatalFailure()) return;
    // Replacing the current recording device drops any log, results and caps left by an earlier
    // test.
    Device() = RecordingDevice{};
    Device().caps = SynthesizerCaps();
    // Must come before midiMapInit, since swapping the call table is only allowed between
    // midiMapTerm and midiMapInit.
    UseMidiOutCalls(&RecordingDevice::Calls());
    ASSERT_EQ(midiMapInit(), MMSYSERR_NOERROR);
  }
  void TearDown() override {
    // Terminates before the system table comes back, so the closes of maps a test left open still
    // reach the recording device.
    midiMapTerm();
    UseMidiOutCalls(nullptr);
    EngineSettingsTest::TearDown();
  }

  // Settings take effect on targets made after them.
  void Settings(const std::string& text) {
    // Terminating forgets every target, so maps made after init read the new text.
    midiMapTerm();
    WriteSettings(text);
    ASSERT_EQ(midiMapInit(), MMSYSERR_NOERROR);
  }

  static RecordingDevice& Device() { return RecordingDevice::Current(); }

  MMAP Open(UINT device = 0) {
    MMAP map = nullptr;
    EXPECT_EQ(midiMapOpen(&map, device, 0, 0, 0), MMSYSERR_NOERROR);
    // Drops the open and any open reset from the log, so the test sees only what follows.
    Device().Take();
    return map;
  }

  void Send(MMAP map, std::initializer_list<DWORD> messages) {
    for (const DWORD message : messages) ASSERT_EQ(midiMapShortMsg(map, message), MMSYSERR_NOERROR);
  }

  // The bytes are taken by value, so the header points into a buffer that lives for the whole
  // call.
  MMRESULT SendLong(MMAP map, std::vector<std::uint8_t> bytes) {
    MIDIHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(bytes.data());
    header.dwBufferLength = static_cast<DWORD>(bytes.size());
    EXPECT_EQ(midiMapPrepareHeader(map, &header, sizeof header), MMSYSERR_NOERROR);
    const MMRESULT result = midiMapLongMsg(map, &header, sizeof header);
    EXPECT_EQ(header.lpData, reinterpret_cast<LPSTR>(bytes.data())) << "data pointer restored";
    EXPECT_EQ(header.dwBufferLength, bytes.size()) << "length restored";
    return result;
  }
};

// Two maps share one device, and only the first open reaches it. Key 60 sounds twice on channel 1,
// so closing the first map sends two velocity-0 note-offs. The second close sends its own
// note-off, then resets and closes the device.
TEST_F(MidiMapTest, TheFirstMapOpensTheDeviceAndTheLastClosesItAfterSilencingItsNotes) {
  MMAP first = nullptr;
  MMAP second = nullptr;
  ASSERT_EQ(midiMapOpen(&first, 0, 0, 0, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(midiMapOpen(&second, 0, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"open"}));
  Send(first, {Msg(0x90, 60, 100), Msg(0x90, 60, 90)});
  Send(second, {Msg(0x91, 64, 100)});
  Device().Take();

  ASSERT_EQ(midiMapClose(first), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"003C80", "003C80"})) << "each sounding note off as often as it sounds";
  // A closed map is no longer a key in the map table.
  EXPECT_EQ(midiMapClose(first), MMSYSERR_INVALHANDLE);
  ASSERT_EQ(midiMapClose(second), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"004081", "reset", "close"}));
}

// The device info names XSYS resources: the first sent when the device's
// first map opens, the second before the last map closes it.
TEST_F(MidiMapTest, TheDevicesResetsGoOutAtItsFirstOpenAndLastClose) {
  // The resets are read as resources, so the resource system and an archive holding XSYS 5 and 6
  // must exist before the target is made.
  ASSERT_EQ(resInit(), 0);
  const std::vector<std::uint8_t> openReset{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const std::vector<std::uint8_t> closeReset{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  const auto archive = vorlak::res::test_support::BuildArchive(
      {{"XSYS", 5, "", {openReset.begin(), openReset.end()}}, {"XSYS", 6, "", {closeReset.begin(), closeReset.end()}}});
  WriteHost("ram/RESETS.VLK", std::string(archive.begin(), archive.end()));
  const ResArchive resets = resOpenArchive(FileSpec("R:\\RESETS.VLK"), 1);
  ASSERT_NE(resets, 0);
  resSetCurrentArchive(resets);
  // Info 3 gives an identity channel map, drum channel 10 and the XSYS ids 5 (open reset) and 6
  // (close reset).
  Settings("[MidiMap.TargetDevices]\n'Test'=3\n[MidiMap.TargetDeviceInfo]\n3=0123456789ABCDEF, 10, 5, 6\n");

  MMAP first = nullptr;
  MMAP second = nullptr;
  ASSERT_EQ(midiMapOpen(&first, 0, 0, 0, 0), MMSYSERR_NOERROR);
  ASSERT_EQ(midiMapOpen(&second, 0, 0, 0, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().longMessages, std::vector<std::vector<std::uint8_t>>{openReset});
  EXPECT_EQ(Device().Take(), (Log{"open", "sysex 6"}));
  ASSERT_EQ(midiMapClose(first), MMSYSERR_NOERROR);
  // A map is still open, so no close reset is sent yet, and no note was sounding.
  EXPECT_EQ(Device().Take(), Log{});
  ASSERT_EQ(midiMapClose(second), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().longMessages, std::vector<std::vector<std::uint8_t>>{closeReset});
  EXPECT_EQ(Device().Take(), (Log{"sysex 11", "reset", "close"}));
  // Targets are dropped before the archive and the resource system close.
  midiMapTerm();
  resCloseArchive(resets, 0, 1);
  resTerm();
}

TEST_F(MidiMapTest, OpenRefusesCallbacksBadDevicesAndPassesTheDevicesError) {
  // Preset to a non-null value, to show that a refused open writes null.
  MMAP map = reinterpret_cast<MMAP>(1);
  EXPECT_EQ(midiMapOpen(&map, 0, 1, 0, 0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(midiMapOpen(&map, 0, 0, 1, 0), MMSYSERR_INVALPARAM);
  // Any flag other than kMidiMapCacheOnly is refused, CALLBACK_FUNCTION included.
  EXPECT_EQ(midiMapOpen(&map, 0, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
  EXPECT_EQ(midiMapOpen(&map, 2, 0, 0, 0), MMSYSERR_BADDEVICEID);
  // The device's own open error comes back unchanged, and no map is made.
  Device().openResult = MMSYSERR_ALLOCATED;
  EXPECT_EQ(midiMapOpen(&map, 0, 0, 0, 0), MMSYSERR_ALLOCATED);
  EXPECT_EQ(map, nullptr);
  Device().openResult = MMSYSERR_NOERROR;
  map = Open();
  EXPECT_NE(map, nullptr);
}

TEST_F(MidiMapTest, NoteCountsDropUnsoundedNoteOffsAndVelocityScales) {
  MMAP map = Open();
  Send(map, {Msg(0x80, 60, 64)});
  EXPECT_EQ(Device().Take(), Log{}) << "a note off for a key not sounding is dropped";
  // The first velocity-0 note-on ends the one sounding note and is sent as it came. The second
  // finds the count at zero and is dropped.
  Send(map, {Msg(0x90, 60, 100), Msg(0x90, 60, 0), Msg(0x90, 60, 0)});
  EXPECT_EQ(Device().Take(), (Log{"643C90", "003C90"})) << "velocity 0 counts as a note off";

  // 0x8000 is 0.5 in 16.16. Velocity 100 becomes 50 (0x32). Velocity 1 becomes 0, so key 63 never
  // sounds. The note-off's velocity 70 (0x46) passes unscaled.
  ASSERT_EQ(midiMapSetVelocityScale(map, 0x8000), MMSYSERR_NOERROR);
  Send(map, {Msg(0x90, 62, 100), Msg(0x90, 63, 1), Msg(0x80, 62, 70)});
  EXPECT_EQ(Device().Take(), (Log{"323E90", "463E80"})) << "100 halves to 50; 1 halves to 0 and is dropped";
  // 0x30000 is 3.0, so 100 becomes 300, which is clamped to 127 (0x7F).
  ASSERT_EQ(midiMapSetVelocityScale(map, 0x30000), MMSYSERR_NOERROR);
  Send(map, {Msg(0x90, 64, 100)});
  EXPECT_EQ(Device().Take(), (Log{"7F4090"})) << "scaled up, at most 127";

  // Key 64 is the only note still sounding, so it alone is turned off. Later notes scale to 0 and
  // are dropped.
  ASSERT_EQ(midiMapSetVelocityScale(map, 0), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"004080"})) << "a scale of 0 silences first";
  Send(map, {Msg(0x90, 60, 100)});
  EXPECT_EQ(Device().Take(), Log{});
  EXPECT_EQ(midiMapSetVelocityScale(map, -1), MMSYSERR_INVALPARAM);
}

TEST_F(MidiMapTest, DeviceInfoRemapsMutesAndMovesTheDrumChannel) {
  // Letter i names the target channel for source channel i, and X mutes channel 16. The 11 is a
  // 1-based drum channel, read back 0-based as 10.
  Settings(
      "[MidiMap.TargetDevices]\n'Test'=2\n"
      "[MidiMap.TargetDeviceInfo]\n2=123456789ABCDEFX, 11\n");
  UINT drum = 0;
  ASSERT_EQ(midiMapGetDrumChannel(0, &drum), MMSYSERR_NOERROR);
  EXPECT_EQ(drum, 10u);
  MMAP map = Open();
  Send(map, {Msg(0x90, 60, 100), Msg(0xB3, 7, 90), Msg(0x9F, 60, 100), Msg(0xBF, 7, 90)});
  // Channel 1 plays on channel 2, channel 4 on 5; muted channel 16 drops notes but passes controllers.
  EXPECT_EQ(Device().Take(), (Log{"643C91", "5A07B4", "5A07BF"}));
}

TEST_F(MidiMapTest, DeviceInfoThatDoesNotParseIsPassedOverForTheNextKey) {
  struct Case {
    const char* info;
    UINT drum;  // 0-based, as applied
  };
  // Info 1 fails when the drum channel is outside 1 to 16, when a letter names no channel, or when
  // there are fewer than 16 letters. A semicolon instead of a comma still parses.
  const Case cases[] = {
      {"0123456789ABCDEF, 0", 11},   // drum channel 0: not applied, so the voices key's applies
      {"0123456789ABCDEF, 17", 11},  // 17 likewise
      {"0123456789ABCDEG, 10", 11},  // not a channel letter
      {"0123456789ABC, 10", 11},     // too short
      {"0123456789ABCDEF; 3", 2},    // applied
  };
  for (const Case& test : cases) {
    // 'Test' picks info 1. When info 1 does not apply, the 16+ voices key supplies info 2, whose
    // drum channel 12 reads back as 11.
    Settings(std::string("[MidiMap.TargetDevices]\n'Test'=1\nunknown device (16+ voices)=2\n"
                         "[MidiMap.TargetDeviceInfo]\n1=") +
             test.info + "\n2=0123456789ABCDEF:12\n");
    UINT drum = 0;
    ASSERT_EQ(midiMapGetDrumChannel(0, &drum), MMSYSERR_NOERROR);
    EXPECT_EQ(drum, test.drum) << test.info;
  }
  // A port takes only its own key, applied or not.
  Device().caps.wTechnology = MOD_MIDIPORT;
  Settings("[MidiMap.TargetDevices]\nunknown device (port)=1\nunknown device (16+ voices)=2\n"
           "[MidiMap.TargetDeviceInfo]\n1=0123456789ABCDEF,0\n2=0123456789ABCDEF,4\n");
  UINT drum = 0;
  ASSERT_EQ(midiMapGetDrumChannel(0, &drum), MMSYSERR_NOERROR);
  // The default 9, not the 3 that info 2 would give.
  EXPECT_EQ(drum, 9u);
}

TEST_F(MidiMapTest, PrivateMessagesMuteInOneMapOrInTheWholeTarget) {
  MMAP first = Open();
  MMAP second = Open();
  Send(first, {Msg(0x92, 60, 100)});
  Send(second, {Msg(0x92, 62, 100), Msg(0x93, 64, 100)});
  Device().Take();

  // Target id 0, command 17 on channel 3: silenced in every map.
  EXPECT_EQ(SendLong(first, {0xF0, 0x00, 0x00, 0x34, 0x00, 17, 0x02, 0xF7}), MMSYSERR_NOERROR);
  // Command 17 turns off channel 3's notes in both maps, each as a note-off with status 0x82.
  EXPECT_EQ(Device().Take(), (Log{"003C82", "003E82"}));
  // The mute is on the whole target, so another map's note on that channel is dropped too.
  Send(second, {Msg(0x92, 62, 100)});
  EXPECT_EQ(Device().Take(), Log{});
  EXPECT_EQ(SendLong(second, {0xF0, 0x00, 0x00, 0x34, 0x00, 18, 0x02, 0xF7}), MMSYSERR_NOERROR);
  Send(second, {Msg(0x92, 62, 100)});
  EXPECT_EQ(Device().Take(), (Log{"643E92"}));

  // Command 1 mutes in its own map only; another target id is not this one.
  EXPECT_EQ(SendLong(first, {0xF0, 0x00, 0x00, 0x34, 0x00, 1, 0x03, 0xF7}), MMSYSERR_NOERROR);
  // Target id 5 does not match, so this unmute is ignored and channel 4 stays muted in the first
  // map.
  EXPECT_EQ(SendLong(first, {0xF0, 0x00, 0x00, 0x34, 0x05, 2, 0x03, 0xF7}), MMSYSERR_NOERROR);
  Send(first, {Msg(0x93, 65, 100)});
  Send(second, {Msg(0x93, 65, 100)});
  // Only the second map's note on channel 4 reaches the device.
  EXPECT_EQ(Device().Take(), (Log{"644193"}));
}

TEST_F(MidiMapTest, LongBuffersCarryRunningStatusSendOtherSysexAloneAndStopAtBadBytes) {
  MMAP map = Open();
  // Running status lets 62 100 reuse 0x90, a program change takes one data byte, and the six-byte
  // sysex goes out as its own long message between the short ones.
  EXPECT_EQ(SendLong(map, {0x90, 60, 100, 62, 100, 0xC1, 5, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xB0, 7, 100}),
            MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"643C90", "643E90", "0005C1", "sysex 6", "6407B0"}));

  struct Case {
    std::vector<std::uint8_t> bytes;
    Log sent;
  };
  const Case refused[] = {
      {{60, 100}, {}},                         // data without running status
      {{0xF0, 0x7E, 0x7F}, {}},                // system exclusive without its end byte
      {{0x90, 61, 100, 0xF4, 0x90}, {"643D90"}},  // a stray system byte ends the walk
      {{0x91, 61}, {}},                        // a note shorter than its kind
      {{0xF0, 0x00, 0x00, 0x34, 0xF7, 0x92, 64, 100}, {"644092"}},  // a private message cut short acts on nothing
  };
  for (const Case& test : refused) {
    const MMRESULT result = SendLong(map, test.bytes);
    // Only the cut-short private message is eight bytes long; it is the one case whose walk goes
    // on and succeeds.
    if (test.bytes.size() == 8) {
      EXPECT_EQ(result, MMSYSERR_NOERROR);
    } else {
      EXPECT_EQ(result, MMSYSERR_INVALPARAM);
    }
    EXPECT_EQ(Device().Take(), test.sent);
  }

  MIDIHDR unprepared{};
  // A header never passed through midiMapPrepareHeader is refused as unprepared.
  EXPECT_EQ(midiMapLongMsg(map, &unprepared, sizeof unprepared), MIDIERR_UNPREPARED);
}

TEST_F(MidiMapTest, CacheOnlyMapsRefuseEverythingButClose) {
  MMAP map = nullptr;
  // A cache-only map still opens the device, so close works and only the other calls are refused.
  ASSERT_EQ(midiMapOpen(&map, 0, 0, 0, vorlak::audio::midi::kMidiMapCacheOnly), MMSYSERR_NOERROR);
  EXPECT_EQ(midiMapShortMsg(map, Msg(0x90, 60, 100)), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(midiMapReset(map), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(midiMapSetVelocityScale(map, 0x10000), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(midiMapClose(map), MMSYSERR_NOERROR);
  // After close the handle is unknown, so the answer changes from not supported to invalid handle.
  EXPECT_EQ(midiMapShortMsg(map, Msg(0x90, 60, 100)), MMSYSERR_INVALHANDLE);
}

TEST_F(MidiMapTest, HardResetResetsTheDeviceOnceTheLastNoteIsSilenced) {
  // Hard reset is read at init, which is why Settings is what turns it on.
  Settings("[MidiMap]\nfEnableHardReset=1\n");
  MMAP map = Open();
  ASSERT_EQ(midiMapReset(map), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), Log{}) << "no notes were on";
  Send(map, {Msg(0x90, 60, 100)});
  Device().Take();
  // The note is turned off first; the device reset follows because no map has a note sounding.
  ASSERT_EQ(midiMapReset(map), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().Take(), (Log{"003C80", "reset"}));
}

TEST_F(MidiMapTest, UncachingAProgramAnotherMapUsesLeavesItCached) {
  Device().caps = SynthesizerCaps(MIDICAPS_CACHE);
  MMAP first = Open();
  MMAP second = Open();
  WORD request[128] = {};
  // Program 5 of bank 0 for channel 1 (mask bit 0).
  request[5] = 0x0001;
  ASSERT_EQ(midiMapCachePatches(first, 0, request, MIDI_CACHE_ALL), MMSYSERR_NOERROR);
  ASSERT_EQ(midiMapCachePatches(second, 0, request, MIDI_CACHE_ALL), MMSYSERR_NOERROR);
  // The device keeps a program while any map still asks for it, so only the second uncache clears
  // it.
  ASSERT_EQ(midiMapCachePatches(first, 0, request, MIDI_UNCACHE), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().cachedPrograms[5], 0x0001) << "still used by the second map";
  WORD held[128] = {};
  // A query reports what this map holds, and the first map has given its request up.
  ASSERT_EQ(midiMapCachePatches(first, 0, held, MIDI_CACHE_QUERY), MMSYSERR_NOERROR);
  EXPECT_EQ(held[5], 0);
  ASSERT_EQ(midiMapCachePatches(second, 0, request, MIDI_UNCACHE), MMSYSERR_NOERROR);
  EXPECT_EQ(Device().cachedPrograms[5], 0);

  // Bank 1 is refused, and flags 0 is not one of the four cache flags.
  EXPECT_EQ(midiMapCachePatches(first, 1, request, MIDI_CACHE_ALL), MMSYSERR_INVALPARAM);
  EXPECT_EQ(midiMapCacheDrumPatches(first, 0, request, 0), MMSYSERR_INVALPARAM);
  Device().caps = SynthesizerCaps();
  // Device 1 opens after the caps lose MIDICAPS_CACHE, so its cache call is not supported.
  MMAP other = Open(1);
  EXPECT_EQ(midiMapCachePatches(other, 0, request, MIDI_CACHE_ALL), MMSYSERR_NOTSUPPORTED);
}

}  // namespace midi_map_test
