/*
 * Runs the device choosers against kFakeCalls, a DeviceCalls table whose lambdas act on whichever
 * FakeSystem the global fake points at during one Choose call. Afterwards it checks that every
 * MIDI handle and registry key opened was closed again. Further cases write device-list sections
 * and compare the key audioFindDeviceKey finds, or its error, with the expected text.
 */
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_test_support.h"
#include "audio/device_choice.h"

namespace vorlak::audio::test_support {
namespace {

struct MidiDevice {
  std::string name;
  WORD technology;
  WORD voices;
};

// The devices and the registry of a made-up system.
struct FakeSystem {
  std::vector<std::string> waves;
  std::vector<MidiDevice> midis;
  bool mapperOpens = false;
  int mapperHolds = -1;  // the device the open mapper keeps to itself
  // Refused in both probe passes, so their bits toggle zero times.
  std::vector<int> busy;  // held by another program all along
  std::optional<std::pair<DWORD, std::string>> playback;  // type and bytes of the registry value

  // Set while the mapper is open; mapperHolds is refused only then.
  bool mapperOpen = false;
  // Counts open MIDI handles and registry keys; Choose expects 0 at the end.
  int handlesOut = 0;
};

// The lambdas capture nothing, so they convert to the function pointers DeviceCalls holds; they
// reach the current system through this pointer.
FakeSystem* fake = nullptr;

// Made-up handles that the close and query lambdas recognise; device handles are 0x100 plus the
// id.
HMIDIOUT const kMapperHandle = reinterpret_cast<HMIDIOUT>(0x1000);
HKEY const kMapperKey = reinterpret_cast<HKEY>(0x2000);

template <typename Caps>
MMRESULT NameCaps(UINT_PTR id, std::size_t count, Caps* caps, const std::string& name) {
  if (id >= count) return MMSYSERR_BADDEVICEID;
  *caps = Caps{};
  // caps was cleared first and at most MAXPNAMELEN - 1 characters are copied, so the name always
  // ends in a zero.
  std::strncpy(caps->szPname, name.c_str(), MAXPNAMELEN - 1);
  return MMSYSERR_NOERROR;
}

const DeviceCalls kFakeCalls = {
    [] { return static_cast<UINT>(fake->waves.size()); },
    [](UINT_PTR id, LPWAVEOUTCAPSA caps, UINT) {
      // The ternary keeps an out-of-range id from indexing waves; NameCaps then refuses that id.
      return NameCaps(id, fake->waves.size(), caps, id < fake->waves.size() ? fake->waves[id] : "");
    },
    [] { return static_cast<UINT>(fake->midis.size()); },
    [](UINT_PTR id, LPMIDIOUTCAPSA caps, UINT) {
      if (id >= fake->midis.size()) return MMSYSERR_BADDEVICEID;
      NameCaps(id, fake->midis.size(), caps, fake->midis[id].name);
      caps->wTechnology = fake->midis[id].technology;
      caps->wVoices = fake->midis[id].voices;
      return MMSYSERR_NOERROR;
    },
    [](LPHMIDIOUT out, UINT id, DWORD_PTR, DWORD_PTR, DWORD) {
      *out = nullptr;
      if (id == MIDI_MAPPER) {
        if (!fake->mapperOpens || fake->mapperOpen) return MMSYSERR_NODRIVER;
        fake->mapperOpen = true;
        *out = kMapperHandle;
      } else {
        if (id >= fake->midis.size()) return MMSYSERR_BADDEVICEID;
        // The held device fails only while the mapper is open, so its bit toggles once over the
        // two probe passes.
        const bool held = fake->mapperOpen && static_cast<int>(id) == fake->mapperHolds;
        if (held || std::find(fake->busy.begin(), fake->busy.end(), static_cast<int>(id)) != fake->busy.end()) {
          return MMSYSERR_ALLOCATED;
        }
        *out = reinterpret_cast<HMIDIOUT>(static_cast<std::uintptr_t>(0x100 + id));
      }
      ++fake->handlesOut;
      return MMSYSERR_NOERROR;
    },
    [](HMIDIOUT handle) {
      // Lets the second probe pass open the held device.
      if (handle == kMapperHandle) fake->mapperOpen = false;
      --fake->handlesOut;
      return MMSYSERR_NOERROR;
    },
    [](HKEY root, LPCSTR path, DWORD, REGSAM, PHKEY result) -> LSTATUS {
      *result = nullptr;
      // Only the sound mapper key exists, and only when a playback value is set.
      if (root != HKEY_CURRENT_USER || std::strcmp(path, "Software\\Microsoft\\Multimedia\\Sound Mapper") != 0 ||
          !fake->playback) {
        return ERROR_FILE_NOT_FOUND;
      }
      ++fake->handlesOut;
      *result = kMapperKey;
      return ERROR_SUCCESS;
    },
    [](HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) -> LSTATUS {
      if (key != kMapperKey || std::strcmp(name, "Playback") != 0) return ERROR_FILE_NOT_FOUND;
      const std::string& bytes = fake->playback->second;
      *type = fake->playback->first;
      // A value larger than the offered size fails, as in the registry; ReadText offers 32 bytes.
      if (bytes.size() > *size) return ERROR_MORE_DATA;
      std::memcpy(data, bytes.data(), bytes.size());
      *size = static_cast<DWORD>(bytes.size());
      return ERROR_SUCCESS;
    },
    [](HKEY) -> LSTATUS {
      --fake->handlesOut;
      return ERROR_SUCCESS;
    },
};

class DeviceChoice : public AudioTest {
 protected:
  // fake points at the by-value copy only for the chooser's call.
  std::uint16_t Choose(const std::string& settings, FakeSystem system, bool wave) {
    WriteSettings("[Audio]\r\n" + settings + "\r\n");
    fake = &system;
    const std::uint16_t chosen = wave ? ChooseDefaultWaveDevice(kFakeCalls) : ChooseDefaultMidiDevice(kFakeCalls);
    fake = nullptr;
    EXPECT_EQ(system.handlesOut, 0) << "every device and key opened is closed again";
    return chosen;
  }
};

std::pair<DWORD, std::string> Text(const std::string& text) { return {REG_SZ, text + '\0'}; }

TEST_F(DeviceChoice, DefaultWaveDevice) {
  const std::vector<std::string> two = {"Speakers", "Headphones"};
  const std::string longName(31, 'x');
  struct Case {
    const char* name;
    std::string settings;
    std::vector<std::string> devices;
    std::optional<std::pair<DWORD, std::string>> playback;
    std::uint16_t expected;
  };
  // The setting wins over the registry. An empty value has no leading digit and matches no name.
  // Forty x's are compared only as far as the setting's room holds, which matches the 31 x's.
  // Headphones plus 30 spaces and a zero make 41 bytes, over the 32 offered, so device 0 remains.
  const Case cases[] = {
      {"nothing said", "", two, std::nullopt, 0},
      {"a number below the count", "DefaultWaveDevice=1", two, std::nullopt, 1},
      {"a number past the count falls to the registry", "DefaultWaveDevice=2", two, Text("headphones"), 1},
      {"a name in any case", "DefaultWaveDevice=HEADPHONES", two, Text("Speakers"), 1},
      {"an unknown name falls to the registry", "DefaultWaveDevice=Radio", two, Text("Headphones"), 1},
      {"an empty value falls to the registry", "DefaultWaveDevice=", two, Text("Headphones"), 1},
      {"a long value is compared as far as it was read", "DefaultWaveDevice=" + std::string(40, 'x'),
       {"Speakers", longName}, std::nullopt, 1},
      {"a registry value without its zero", "", two, std::pair<DWORD, std::string>{REG_SZ, "Headphones"}, 1},
      {"a registry value of another type", "", two, std::pair<DWORD, std::string>{REG_DWORD, "Headphones"}, 0},
      {"a registry value too long to read", "", two, Text("Headphones" + std::string(30, ' ')), 0},
      {"a registry value naming no device", "", two, Text("Radio"), 0},
      {"a registry value is a name, never a number", "", two, Text("1"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.waves = c.devices;
    system.playback = c.playback;
    EXPECT_EQ(Choose(c.settings, system, true), c.expected);
  }
}

TEST_F(DeviceChoice, DefaultMidiDevice) {
  // Soft Synth's 64 voices do not count, since MOD_SWSYNTH is not a synthesizer technology to the
  // chooser; Wave Synth and Other Synth tie at 32.
  const std::vector<MidiDevice> devices = {
      {"MIDI Port", MOD_MIDIPORT, 0}, {"FM Synth", MOD_FMSYNTH, 18}, {"Wave Synth", MOD_SYNTH, 32},
      {"Soft Synth", MOD_SWSYNTH, 64}, {"Other Synth", MOD_SQSYNTH, 32}};
  struct Case {
    const char* name;
    std::string settings;
    std::vector<MidiDevice> devices;
    bool mapperOpens;
    int mapperHolds;
    std::vector<int> busy;
    std::uint16_t expected;
  };
  // With 0, 1 and 2 busy and the mapper holding 4, only bit 4 toggles, since 3 opens in both
  // passes. A setting of 5 among five devices is out of range. A mapper holding nothing toggles no
  // bit, which leaves 2, the first device of the tie.
  const Case cases[] = {
      {"a number below the count", "DefaultMidiDevice=3", devices, true, 1, {}, 3},
      {"a name in any case", "DefaultMidiDevice=fm synth", devices, true, 4, {}, 1},
      {"a number past the count falls to the mapper", "DefaultMidiDevice=5", devices, true, 4, {}, 4},
      {"the device the mapper holds", "", devices, true, 3, {}, 3},
      {"busy devices are not the mapper's", "", devices, true, 4, {0, 1, 2}, 4},
      {"a mapper holding nothing falls to the synthesizers", "", devices, true, -1, {}, 2},
      {"no mapper: the synthesizer with the most voices, the first on a tie", "", devices, false, -1, {}, 2},
      {"no synthesizer at all", "", {{"MIDI Port", MOD_MIDIPORT, 0}, {"Soft Synth", MOD_SWSYNTH, 64}}, false, -1,
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeSystem system;
    system.midis = c.devices;
    system.mapperOpens = c.mapperOpens;
    system.mapperHolds = c.mapperHolds;
    system.busy = c.busy;
    EXPECT_EQ(Choose(c.settings, system, false), c.expected);
  }
}

// The keys of a device list section and the device looked up in it.
TEST_F(DeviceChoice, DeviceKeys) {
  struct Case {
    const char* keys;  // one per line
    const char* device;
    std::uint32_t version;
    const char* expected;  // the key found, or "<error>"
  };
  // The cases read 0x400 as 4.0 and 0x40A as 4.10. Single-quoted names match the start of the
  // device name in any case, and double-quoted ones match the whole name in any case.
  const Case cases[] = {
      {"Sound Blaster", "SOUND blaster", 0x400, "Sound Blaster"},
      {"Sound", "Sound Blaster", 0, "<10604>"},  // unquoted: the whole name
      {"'Sound';4.0+", "SOUND BLASTER 16", 0x400, "'Sound';4.0+"},
      {"'Sound';4.0+", "Sound Blaster 16", 0x500, "'Sound';4.0+"},
      {"'Sound';4.0+", "Sound Blaster 16", 0x3FF, "<10604>"},
      {"'Sound';4.0+", "Sound Blaster 16", 0, "'Sound';4.0+"},  // no driver version: any key
      {"\"Sound\";4.0+", "Sound Blaster", 0x400, "<10604>"},     // double quotes: the exact name
      {"\"Sound\";4.0+", "sound", 0x400, "\"Sound\";4.0+"},
      {"'Sound'", "Sound Blaster", 0x123, "'Sound'"},  // no qualifier: any version
      {"\"Sound\";4.10", "Sound", 0x40A, "\"Sound\";4.10"},
      {"\"Sound\";4.10", "Sound", 0x40B, "<10604>"},
      {"\"Sound\";4.0-", "Sound", 0x3FF, "\"Sound\";4.0-"},
      {"\"Sound\";4.0-", "Sound", 0x401, "<10604>"},
      {"\"Sound\";4", "Sound", 0x400, "<10604>"},  // too little of a version rejects the key
      {"\"Sound\";4", "Sound", 0, "\"Sound\";4"},
      {"'Sound", "Sound", 0, "<10604>"},  // no closing quote
      {"'Sound's';1.0", "Sound's", 0x100, "'Sound's';1.0"},  // the last quote closes
      {"'So'\n'Sound'", "Sound", 0, "'So'"},  // the first key that names it
      {"'Other'\n\"Sound\"", "Sound", 0, "\"Sound\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " / " + c.device);
    std::string text = "[Devices]\r\n";
    // Writes each newline-separated key as its own line with value 1.
    for (const char* line = c.keys; *line != '\0';) {
      const char* end = std::strchr(line, '\n');
      const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
      text += std::string(line, length) + "=1\r\n";
      line += length + (end != nullptr ? 1 : 0);
    }
    WriteFile(text);
    ASSERT_EQ(configInit(), 0);  // drops the cached text
    char found[64] = "";
    const AudioErr error = audioFindDeviceKey(&spec_, "Devices", found, sizeof found, c.device, c.version);
    EXPECT_EQ(error != 0 ? "<" + std::to_string(error) + ">" : std::string(found), c.expected);
    // The finder also stores its result as the audio manager's last error.
    EXPECT_EQ(audioGetError(), error);
  }
}

TEST_F(DeviceChoice, DeviceKeyRoomAndMissingSections) {
  WriteFile("[Devices]\r\n'Sound';4.0+=1\r\n");
  char small[12] = "";
  // The key found, 'Sound';4.0+, is 12 characters and needs 13 bytes with its zero.
  EXPECT_EQ(audioFindDeviceKey(&spec_, "Devices", small, sizeof small, "Sound", 0), kConfigErrTooLarge);
  char room[13] = "";
  EXPECT_EQ(audioFindDeviceKey(&spec_, "Devices", room, sizeof room, "Sound", 0), 0);
  // An absent section gives kConfigErrNoEntry.
  EXPECT_EQ(audioFindDeviceKey(&spec_, "Missing", room, sizeof room, "Sound", 0), kConfigErrNoEntry);
}

}  // namespace
}  // namespace vorlak::audio::test_support
