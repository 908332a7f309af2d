#include "audio/device_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "config/config.h"

namespace vorlak::audio {
namespace {

// A device setting or registry value: at most 31 characters are compared.
constexpr std::uint32_t kNameRoom = 32;
// The mapper probe tells devices apart by bit in one 32-bit mask.
constexpr UINT kMaxProbedMidiDevices = 32;

bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

// The first device whose name equals name in any case.
template <typename NameOf>
std::optional<std::uint16_t> DeviceNamed(const char* name, UINT count, NameOf nameOf) {
  for (UINT id = 0; id < count && id < 0xFFFF; ++id) {
    char deviceName[MAXPNAMELEN];
    if (nameOf(id, deviceName) && SameName(name, deviceName)) return static_cast<std::uint16_t>(id);
  }
  return std::nullopt;
}

// The device a setting names: a number below the count, or a device name.
template <typename NameOf>
std::optional<std::uint16_t> DeviceFromSetting(const char* key, UINT count, NameOf nameOf) {
  char value[kNameRoom] = "";
  const ConfigErr error = configGetString(nullptr, "Audio", key, value, sizeof value, nullptr);
  // A value cut to the room counts as found.
  if (error != 0 && error != kConfigErrTooLarge) return std::nullopt;
  if (std::isdigit(static_cast<unsigned char>(value[0]))) {
    const unsigned long number = std::strtoul(value, nullptr, 10);
    if (number < count && number < 0xFFFF) return static_cast<std::uint16_t>(number);
    return std::nullopt;
  }
  return DeviceNamed(value, count, nameOf);
}

class RegistryKey {
 public:
  RegistryKey(const DeviceCalls& calls, HKEY root, const char* path) : calls_(calls) {
    if (calls.RegOpenKeyExA(root, path, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~RegistryKey() {
    if (key_ != nullptr) calls_.RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // A string value of at most kNameRoom bytes.
  bool ReadText(const char* name, char (&out)[kNameRoom + 1]) const {
    if (key_ == nullptr) return false;
    DWORD type = REG_NONE;
    DWORD size = kNameRoom;
    if (calls_.RegQueryValueExA(key_, name, nullptr, &type, reinterpret_cast<LPBYTE>(out), &size) != ERROR_SUCCESS ||
        type != REG_SZ || size > kNameRoom) {
      return false;
    }
    out[size] = '\0';  // a stored string need not end in a zero
    return true;
  }

 private:
  const DeviceCalls& calls_;
  HKEY key_ = nullptr;
};

class MidiOut {
 public:
  MidiOut(const DeviceCalls& calls, UINT device) : calls_(calls) {
    if (calls.midiOutOpen(&handle_, device, 0, 0, 0) != MMSYSERR_NOERROR) handle_ = nullptr;
  }
  ~MidiOut() {
    if (handle_ != nullptr) calls_.midiOutClose(handle_);
  }
  MidiOut(const MidiOut&) = delete;
  MidiOut& operator=(const MidiOut&) = delete;

  bool opened() const { return handle_ != nullptr; }

 private:
  const DeviceCalls& calls_;
  HMIDIOUT handle_ = nullptr;
};

// The device the mapper holds cannot be opened while the mapper is open,
// and can once it is closed: it is the one device whose bit the two passes
// toggle an odd number of times.
std::optional<std::uint16_t> DeviceBehindMidiMapper(const DeviceCalls& calls) {
  const UINT count = std::min(calls.midiOutGetNumDevs(), kMaxProbedMidiDevices);
  std::uint32_t toggled = 0;
  const auto probe = [&] {
    for (UINT id = 0; id < count; ++id) {
      if (MidiOut(calls, id).opened()) toggled ^= 1u << id;
    }
  };
  {
    MidiOut mapper(calls, MIDI_MAPPER);
    if (!mapper.opened()) return std::nullopt;
    probe();
  }
  probe();
  if (toggled == 0) return std::nullopt;
  return static_cast<std::uint16_t>(__builtin_ctz(toggled));
}

// Reads a device's name from its caps.
template <typename Caps>
auto NameReader(MMRESULT (*getCaps)(UINT_PTR, Caps*, UINT)) {
  return [getCaps](UINT id, char (&name)[MAXPNAMELEN]) {
    Caps caps{};
    if (getCaps(id, &caps, sizeof caps) != MMSYSERR_NOERROR) return false;
    std::memcpy(name, caps.szPname, sizeof name);
    name[MAXPNAMELEN - 1] = '\0';
    return true;
  };
}

bool IsSynthesizer(WORD technology) {
  return technology == MOD_SYNTH || technology == MOD_SQSYNTH || technology == MOD_FMSYNTH;
}

std::uint16_t SynthesizerWithMostVoices(const DeviceCalls& calls) {
  const UINT count = calls.midiOutGetNumDevs();
  std::uint16_t best = 0;
  int bestVoices = -1;
  for (UINT id = 0; id < count && id < 0xFFFF; ++id) {
    MIDIOUTCAPSA caps{};
    if (calls.midiOutGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR || !IsSynthesizer(caps.wTechnology)) {
      continue;
    }
    if (caps.wVoices > bestVoices) {
      best = static_cast<std::uint16_t>(id);
      bestVoices = caps.wVoices;
    }
  }
  return best;
}

}  // namespace

const DeviceCalls& SystemDeviceCalls() {
  static const DeviceCalls calls = {
      &::waveOutGetNumDevs, &::waveOutGetDevCapsA, &::midiOutGetNumDevs, &::midiOutGetDevCapsA, &::midiOutOpen,
      &::midiOutClose,      &::RegOpenKeyExA,      &::RegQueryValueExA,  &::RegCloseKey,
  };
  return calls;
}

std::uint16_t ChooseDefaultWaveDevice(const DeviceCalls& calls) {
  const UINT count = calls.waveOutGetNumDevs();
  const auto nameOf = NameReader(calls.waveOutGetDevCapsA);
  if (const auto chosen = DeviceFromSetting("DefaultWaveDevice", count, nameOf)) return *chosen;
  char playback[kNameRoom + 1] = "";
  const RegistryKey mapper(calls, HKEY_CURRENT_USER, "Software\\Microsoft\\Multimedia\\Sound Mapper");
  if (mapper.ReadText("Playback", playback)) {
    if (const auto chosen = DeviceNamed(playback, count, nameOf)) return *chosen;
  }
  return 0;
}

std::uint16_t ChooseDefaultMidiDevice(const DeviceCalls& calls) {
  const UINT count = calls.midiOutGetNumDevs();
  const auto nameOf = NameReader(calls.midiOutGetDevCapsA);
  if (const auto chosen = DeviceFromSetting("DefaultMidiDevice", count, nameOf)) return *chosen;
  if (const auto chosen = DeviceBehindMidiMapper(calls)) return *chosen;
  return SynthesizerWithMostVoices(calls);
}

}  // namespace vorlak::audio
