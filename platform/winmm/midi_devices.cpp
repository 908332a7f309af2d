// The MIDI output devices: one General MIDI software synthesizer, which one
// opener at a time holds. It mixes into the output that wave device 0 plays
// on, so music and sound share one clock and one mix. The loaded
// synthesizer is kept between opens (loading the sound font takes a while)
// and made again only when the output's rate or the font changes.
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "audio/midi_synth.h"
#include "platform/lock_order.h"
#include "platform/handle_table.h"
#include "platform/testing/audio.h"
#include "winmm/device_caps.h"
#include "winmm/wave_out_devices.h"

namespace {

using platform::audio::MidiSynth;

// A single device, id 0. midiOutOpen also accepts MIDI_MAPPER, but the caps call rejects it.
constexpr UINT kDeviceCount = 1;
// Where setup installs the General MIDI sound font.
constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Told to callers when the synthesizer is not loaded yet.
constexpr WORD kDefaultPolyphony = 256;

// Empty because only one open can exist at a time; all of its state lives in MidiOutputs, and the
// table only gives the open a key.
struct MidiOpen {};

// State that every midiOut call shares, read and changed only with mutex held.
struct MidiOutputs {
  platform::RankedMutex mutex{platform::LockRank::kMidiOutDevices};
  // The table's keys are the HMIDIOUT handles; Add returning 0 means no key was given.
  platform::HandleTable<MidiOpen, 0x4D4F> opens;  // "MO"
  // Set by a successful open and cleared by its close; midiOutOpen checks it to refuse a second
  // holder.
  bool reserved = false;
  std::string soundFont = kDefaultSoundFont;
  std::unique_ptr<MidiSynth> synth;  // loaded at the first open
  platform::audio::AudioOutput* output = nullptr;  // where it mixes while open
  // Kept across opens and applied to each new synthesizer. The low word goes to SetVolume's first
  // argument and the high word to its second.
  DWORD volume = 0xFFFFFFFFu;
};

MidiOutputs& TheOutputs() {
  // Never destroyed: the synthesizer may still be attached to an output
  // that outlives the program's statics.
  static MidiOutputs* outputs = new MidiOutputs;
  return *outputs;
}

// With the lock held: the synthesizer, when handle is an open one.
MidiSynth* OpenSynth(MidiOutputs& outputs, HMIDIOUT handle) {
  // Only keys from the table are open handles; a device id passed as a handle is not found here.
  if (outputs.opens.Find(reinterpret_cast<std::uintptr_t>(handle)) == nullptr) return nullptr;
  return outputs.synth.get();
}

// A device id passed where a handle goes: 0 or the mapper, in either width.
bool NamesTheDevice(HMIDIOUT handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  // MIDI_MAPPER is (UINT)-1. Widened into a 64-bit handle it may arrive zero-extended as
  // 0xFFFFFFFF or sign-extended as all ones, so both forms are accepted.
  return value == 0 || value == MIDI_MAPPER || value == static_cast<std::uintptr_t>(-1);
}

void ApplyVolume(MidiOutputs& outputs) {
  // With no synthesizer loaded, the volume is only stored; midiOutOpen applies it once ReadySynth
  // has loaded one.
  if (outputs.synth != nullptr) {
    outputs.synth->SetVolume(static_cast<std::uint16_t>(outputs.volume & 0xFFFF),
                             static_cast<std::uint16_t>(outputs.volume >> 16));
  }
}

// With the lock held: a synthesizer for output, loaded when none fits.
MMRESULT ReadySynth(MidiOutputs& outputs, platform::audio::AudioOutput& output) {
  // A kept synthesizer is reused, restarted rather than reloaded, only when both the output's rate
  // and the font still match.
  if (outputs.synth != nullptr && outputs.synth->Rate() == output.Rate() &&
      outputs.synth->SoundFont() == outputs.soundFont) {
    outputs.synth->Restart();
    return MMSYSERR_NOERROR;
  }
  // If Create fails, synth stays null, so the next open tries the load again and the caps call
  // reports the default polyphony.
  outputs.synth.reset();
  std::string why;
  outputs.synth = MidiSynth::Create(outputs.soundFont, output.Rate(), &why);
  if (outputs.synth == nullptr) {
    std::fprintf(stderr, "MIDI output: %s\n", why.c_str());
    // The reason goes to stderr. The caller gets NODRIVER, and reserved stays false.
    return MMSYSERR_NODRIVER;
  }
  return MMSYSERR_NOERROR;
}

}  // namespace

UINT midiOutGetNumDevs() { return kDeviceCount; }

MMRESULT midiOutGetDevCapsA(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize) {
  // Polyphony is read under the lock; the record is filled outside it, because the fill needs only
  // this local copy.
  WORD polyphony = kDefaultPolyphony;
  {
    MidiOutputs& outputs = TheOutputs();
    std::lock_guard lock(outputs.mutex);
    if (outputs.synth != nullptr) polyphony = static_cast<WORD>(outputs.synth->Polyphony());
  }
  // Unlike midiOutOpen, this check has no exception for the mapper: MIDI_MAPPER is at least 1, so
  // it gets BADDEVICEID.
  return platform::winmm::AnswerCaps(deviceId, kDeviceCount, caps, capsSize, [&](UINT, MIDIOUTCAPSA& record) {
    record.vDriverVersion = platform::winmm::kDriverVersion;
    platform::winmm::CopyDeviceName("Software Synthesizer", record.szPname);
    record.wTechnology = MOD_SWSYNTH;
    record.wVoices = polyphony;
    record.wNotes = polyphony;
    // All 16 channels.
    record.wChannelMask = 0xFFFF;
    record.dwSupport = MIDICAPS_VOLUME | MIDICAPS_LRVOLUME;
  });
}

MMRESULT midiOutOpen(LPHMIDIOUT out, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD flags) {
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  if (deviceId != MIDI_MAPPER && deviceId >= kDeviceCount) return MMSYSERR_BADDEVICEID;
  // Only CALLBACK_NULL is accepted; a function callback gives NOTSUPPORTED even with a valid
  // address.
  if ((flags & CALLBACK_TYPEMASK) != CALLBACK_NULL) return MMSYSERR_NOTSUPPORTED;
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (outputs.reserved) return MMSYSERR_ALLOCATED;
  platform::audio::AudioOutput* output = nullptr;
  // The synthesizer always mixes into wave device 0's output, whether the caller named id 0 or the
  // mapper.
  if (const MMRESULT result = platform::winmm::OutputOfWaveDevice(0, &output)) return result;
  // The synthesizer is made ready before Add, so a load failure leaves no key in the table and no
  // reservation.
  if (const MMRESULT result = ReadySynth(outputs, *output)) return result;
  const std::uint64_t key = outputs.opens.Add(std::make_unique<MidiOpen>());
  if (key == 0) return MMSYSERR_NOMEM;
  // The volume is applied before Attach, so the frames mixed after attaching already carry it.
  ApplyVolume(outputs);
  outputs.output = output;
  output->Attach(outputs.synth.get());
  outputs.reserved = true;
  *out = reinterpret_cast<HMIDIOUT>(key);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutClose(HMIDIOUT midiOut) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  // Remove returns null for keys it does not hold, including one already closed.
  if (outputs.opens.Remove(reinterpret_cast<std::uintptr_t>(midiOut)) == nullptr) return MMSYSERR_INVALHANDLE;
  // Undoes the Attach from midiOutOpen; the synthesizer itself is kept for the next open.
  outputs.output->Detach(outputs.synth.get());
  outputs.output = nullptr;
  outputs.synth->Restart();
  outputs.reserved = false;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutShortMsg(HMIDIOUT midiOut, DWORD message) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  MidiSynth* synth = OpenSynth(outputs, midiOut);
  if (synth == nullptr) return MMSYSERR_INVALHANDLE;
  // The low byte is the status and the next two bytes are the data, as Message in the tests packs
  // them.
  synth->ShortMessage(message);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutPrepareHeader(HMIDIOUT midiOut, LPMIDIHDR header, UINT size) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (OpenSynth(outputs, midiOut) == nullptr) return MMSYSERR_INVALHANDLE;
  // Preparing requires lpData; unpreparing below does not.
  if (header == nullptr || size < sizeof(MIDIHDR) || header->lpData == nullptr) return MMSYSERR_INVALPARAM;
  header->dwFlags |= MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutUnprepareHeader(HMIDIOUT midiOut, LPMIDIHDR header, UINT size) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (OpenSynth(outputs, midiOut) == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  header->dwFlags &= ~MHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutLongMsg(HMIDIOUT midiOut, LPMIDIHDR header, UINT size) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  MidiSynth* synth = OpenSynth(outputs, midiOut);
  if (synth == nullptr) return MMSYSERR_INVALHANDLE;
  if (header == nullptr || size < sizeof(MIDIHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
  if ((header->dwFlags & MHDR_INQUEUE) != 0) return MIDIERR_STILLPLAYING;
  // DONE is cleared here and set again after the scan, because the whole buffer is handed over
  // before the call returns.
  header->dwFlags &= ~MHDR_DONE;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
  const std::size_t length = header->dwBufferLength;
  std::size_t at = 0;
  // Only SysEx runs from F0 to F7 are passed on; other bytes are skipped. With F0 7E 7F 09 01 F7
  // 42 F0 7E, the four bytes 7E 7F 09 01 are sent, at becomes 6, 42 is skipped, and the last F0
  // has no F7, so the scan stops.
  while (at < length) {
    if (bytes[at] != 0xF0) {
      ++at;
      continue;
    }
    // at < length, so the searched length, length - at - 1, never wraps below zero.
    const void* end = std::memchr(bytes + at + 1, 0xF7, length - at - 1);
    if (end == nullptr) break;
    const std::size_t endAt = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes);
    // The synthesizer gets the message body without its F0 and F7 bytes.
    synth->SystemExclusive(bytes + at + 1, endAt - at - 1);
    at = endAt + 1;
  }
  header->dwFlags |= MHDR_DONE;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutReset(HMIDIOUT midiOut) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  MidiSynth* synth = OpenSynth(outputs, midiOut);
  if (synth == nullptr) return MMSYSERR_INVALHANDLE;
  // The tests check that notes held by the sustain pedal also fall silent after this.
  synth->ReleaseAll();
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutSetVolume(HMIDIOUT midiOut, DWORD volume) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  // The volume can be set through the device id as well as an open handle. It is stored in
  // outputs, so it outlasts the open.
  if (!NamesTheDevice(midiOut) && OpenSynth(outputs, midiOut) == nullptr) return MMSYSERR_INVALHANDLE;
  outputs.volume = volume;
  ApplyVolume(outputs);
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutGetVolume(HMIDIOUT midiOut, LPDWORD volume) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  if (!NamesTheDevice(midiOut) && OpenSynth(outputs, midiOut) == nullptr) return MMSYSERR_INVALHANDLE;
  // The handle is checked before the pointer.
  if (volume == nullptr) return MMSYSERR_INVALPARAM;
  *volume = outputs.volume;
  return MMSYSERR_NOERROR;
}

MMRESULT midiOutCachePatches(HMIDIOUT midiOut, UINT, LPPATCHARRAY, UINT) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  // The handle is checked first, so a bad handle reports INVALHANDLE rather than NOTSUPPORTED.
  return OpenSynth(outputs, midiOut) == nullptr ? MMSYSERR_INVALHANDLE : MMSYSERR_NOTSUPPORTED;
}

MMRESULT midiOutCacheDrumPatches(HMIDIOUT midiOut, UINT, LPKEYARRAY, UINT) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  return OpenSynth(outputs, midiOut) == nullptr ? MMSYSERR_INVALHANDLE : MMSYSERR_NOTSUPPORTED;
}

namespace platform::test_hooks {

void UseMidiSoundFont(const char* path) {
  MidiOutputs& outputs = TheOutputs();
  std::lock_guard lock(outputs.mutex);
  // Null restores the default. The change takes effect at the next open, where ReadySynth compares
  // fonts.
  outputs.soundFont = path != nullptr ? path : kDefaultSoundFont;
}

const char* DefaultMidiSoundFont() { return kDefaultSoundFont; }

}  // namespace platform::test_hooks
