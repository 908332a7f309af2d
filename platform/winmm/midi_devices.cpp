// The MIDI output devices: one software synthesizer, which can be reserved
// by one opener at a time.
#include <memory>
#include <mutex>

#include "platform/handle_table.h"
#include "common/lock_order.h"
#include "winmm/device_caps.h"

namespace {

constexpr UINT kDeviceCount = 1;

struct MidiOpen {};

struct MidiOutputs {
  platform::RankedMutex mutex{platform::LockRank::kMidiDevices};
  platform::HandleTable<MidiOpen, 0x4D4F> opens;  // "MO"
  bool reserved = false;
};

MidiOutputs& TheOutputs() {
  static MidiOutputs outputs;
  return outputs;
}

}  // namespace

UINT midiOutGetNumDevs() { return kDeviceCount; }

MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize) {
  return platform::winmm::AnswerCaps(deviceId, kDeviceCount, caps, capsSize, [](UINT, MIDIOUTCAPSA& record) {
    record.vDriverVersion = platform::winmm::kDriverVersion;
    platform::winmm::CopyDeviceName("Software Synthesizer", record.szPname);
    record.wTechnology = MOD_SWSYNTH;
    record.wVoices = 32;
    record.wNotes = 32;
    record.wChannelMask = 0xFFFF;
  });
}

MMRESULT midiOutOpen(LPHMIDIOUT out, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD) {
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  if (deviceId != MIDI_MAPPER && deviceId >= kDeviceCount) return MMSYSERR_BADDEVICEID;
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (outputs.reserved) return MMSYSERR_ALLOCATED;
  outputs.reserved = true;
  *out = reinterpret_cast<HMIDIOUT>(outputs.opens.Add(std::make_unique<MidiOpen>()));
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT midiOut) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (outputs.opens.Remove(reinterpret_cast<std::uintptr_t>(midiOut)) == nullptr) return MMSYSERR_INVALHANDLE;
  outputs.reserved = false;
  return MMSYSERR_NOERROR;
}
