// Targets: one per MIDI output device in use, with the channel map, mutes,
// drum channel and resets its settings give.
//
// Which settings apply: the list section MidiMap.TargetDevices names device
// info numbers, by the device's name (as audioFindDeviceKey matches it),
// else "unknown device (port)" for a MIDI port, else "unknown device (N+
// voices)" for the largest N up to the device's polyphony; the number's
// entry in MidiMap.TargetDeviceInfo reads
//   <16 channel characters> , <drum channel 1-16> [, <open reset> [, <close reset>]]
// where each character is the output channel (hexadecimal) of that input
// channel, or X for a muted one, and the resets are XSYS resource ids.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "audio/audio.h"
#include "audio/midi/midi_targets.h"
#include "config/config.h"
#include "mem/mem.h"

namespace vorlak::audio::midi {
namespace {

constexpr const char* kTargetDevices = "MidiMap.TargetDevices";
constexpr const char* kTargetDeviceInfo = "MidiMap.TargetDeviceInfo";
constexpr std::uint32_t kNumberRoom = 16;
constexpr std::uint32_t kInfoRoom = 64;
constexpr std::uint32_t kKeyRoom = 256;

const MidiOutCalls* current = nullptr;

bool ValueFound(ConfigErr error) { return error == 0 || error == kConfigErrTooLarge; }

// Applies the device info numbered n; false when it does not apply.
bool ApplyDeviceInfo(Target& target, long n) {
  if (n == 0 || n < -64 || n > 63) return false;
  char key[16];
  std::snprintf(key, sizeof key, "%ld", n);
  char value[kInfoRoom];
  if (!ValueFound(configGetString(nullptr, kTargetDeviceInfo, key, value, sizeof value, nullptr))) return false;
  char channels[17] = {};
  char separators[3][8] = {};
  int drum = 0;
  int openReset = 0;
  int closeReset = 0;
  const int fields = std::sscanf(value, "%16s %7[,;:] %d %7[,;:] %d %7[,;:] %d", channels, separators[0], &drum,
                                 separators[1], &openReset, separators[2], &closeReset);
  if (fields < 3 || drum < 1 || drum > 16) return false;
  std::uint16_t map[kChannels];
  bool muted[kChannels];
  for (int channel = 0; channel < kChannels; ++channel) {
    const int letter = std::toupper(static_cast<unsigned char>(channels[channel]));
    muted[channel] = letter == 'X';
    if (muted[channel]) {
      map[channel] = static_cast<std::uint16_t>(channel);
    } else if (std::isxdigit(letter)) {
      map[channel] = static_cast<std::uint16_t>(letter <= '9' ? letter - '0' : letter - 'A' + 10);
    } else {
      return false;  // also a map shorter than 16 characters: its zero byte
    }
  }
  target.infoId = static_cast<std::int16_t>(n);
  target.drumChannel = static_cast<std::uint16_t>(drum - 1);
  for (int channel = 0; channel < kChannels; ++channel) {
    target.channelMap[channel] = map[channel];
    if (muted[channel]) target.targetMutes[channel] = 1;
  }
  const ResType xsys = ResTypeFromText("XSYS");
  if (fields >= 5) target.openReset = openReset != 0 ? resFindById(xsys, static_cast<std::uint16_t>(openReset), 0) : 0;
  if (fields >= 7) target.closeReset = closeReset != 0 ? resFindById(xsys, static_cast<std::uint16_t>(closeReset), 0) : 0;
  return true;
}

// The number a key of the device list gives; false when the key is missing.
bool DeviceInfoNumber(const char* key, long& number) {
  char value[kNumberRoom];
  if (!ValueFound(configGetString(nullptr, kTargetDevices, key, value, sizeof value, nullptr))) return false;
  number = std::strtol(value, nullptr, 10);
  return true;
}

void ApplySettings(Target& target) {
  char key[kKeyRoom];
  long number = 0;
  if (audioFindDeviceKey(nullptr, kTargetDevices, key, sizeof key, target.caps.szPname,
                         target.caps.vDriverVersion & 0xFFFF) == 0 &&
      DeviceInfoNumber(key, number) && ApplyDeviceInfo(target, number)) {
    return;
  }
  if (target.caps.wTechnology == MOD_MIDIPORT) {
    if (DeviceInfoNumber("unknown device (port)", number)) ApplyDeviceInfo(target, number);
    return;
  }
  for (int voices = target.caps.wNotes; voices >= 1; --voices) {
    std::snprintf(key, sizeof key, "unknown device (%d+ voices)", voices);
    if (DeviceInfoNumber(key, number) && ApplyDeviceInfo(target, number)) return;
  }
}

}  // namespace

const MidiOutCalls& SystemMidiOutCalls() {
  static const MidiOutCalls calls{&::midiOutGetNumDevs, &::midiOutGetDevCapsA,     &::midiOutOpen,
                                  &::midiOutClose,      &::midiOutShortMsg,        &::midiOutLongMsg,
                                  &::midiOutPrepareHeader, &::midiOutUnprepareHeader, &::midiOutReset,
                                  &::midiOutCachePatches, &::midiOutCacheDrumPatches};
  return calls;
}

void UseMidiOutCalls(const MidiOutCalls* calls) { current = calls; }

const MidiOutCalls& Calls() { return current != nullptr ? *current : SystemMidiOutCalls(); }

MapState& TheMapState() {
  static MapState state;
  return state;
}

MapRegistry& Maps() {
  static MapRegistry registry;
  return registry;
}

MMRESULT FindOrMakeTarget(UINT deviceId, Target** found) {
  *found = nullptr;
  MapState& state = TheMapState();
  for (Target* target = state.targets; target != nullptr; target = target->next) {
    if (target->deviceId == deviceId) {
      *found = target;
      return MMSYSERR_NOERROR;
    }
  }
  if (deviceId >= Calls().getNumDevs()) return MMSYSERR_BADDEVICEID;
  auto* target = new (std::nothrow) Target;
  if (target == nullptr) return MMSYSERR_NOMEM;
  target->deviceId = deviceId;
  for (int channel = 0; channel < kChannels; ++channel) target->channelMap[channel] = static_cast<std::uint16_t>(channel);
  if (const MMRESULT result = Calls().getDevCaps(deviceId, &target->caps, sizeof target->caps)) {
    delete target;
    return result;
  }
  target->next = state.targets;
  state.targets = target;
  ApplySettings(*target);
  *found = target;
  return MMSYSERR_NOERROR;
}

void SendReset(Target& target, ResRef reset) {
  if (reset == 0 || target.device == nullptr) return;
  const MemHandle data = resLoad(reset, 1);
  if (data == 0) return;
  void* bytes = memLock(data);
  const std::int32_t size = memGetHandleSize(data);
  if (bytes != nullptr && size > 0) {
    MIDIHDR header{};
    header.lpData = static_cast<LPSTR>(bytes);
    header.dwBufferLength = static_cast<DWORD>(size);
    const MidiOutCalls& calls = Calls();
    if (calls.prepareHeader(target.device, &header, sizeof header) == MMSYSERR_NOERROR) {
      if (calls.longMsg(target.device, &header, sizeof header) == MMSYSERR_NOERROR) {
        WaitUntilDone(header);
      }
      calls.unprepareHeader(target.device, &header, sizeof header);
    }
  }
  if (bytes != nullptr) memUnlock(data);
  resRelease(reset, 1);
}

}  // namespace vorlak::audio::midi
