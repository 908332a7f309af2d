// A recording MIDI output device for the MIDI map's and the sequencer's
// tests: every message it is sent, as a log, with caps a test may change.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/midi/midi_map.h"

namespace vorlak::audio::midi::test_support {

// One shared instance, reached through Current(), backs every call in the table that Calls()
// returns. A test points the map at that table and reads what was recorded here. Take() clears the
// log and the message lists but leaves caps, openCount, openResult, the caches and cacheCalls as
// they are.
struct RecordingDevice {
  MIDIOUTCAPSA caps{};
  // Short messages as sent; long messages as "sysex <length>"; resets, opens, closes by name.
  std::vector<std::string> log;
  std::vector<DWORD> shortMessages;
  std::vector<DWORD> shortTimes;  // timeGetTime() at each
  std::vector<std::vector<std::uint8_t>> longMessages;
  int openCount = 0;
  // Any other value makes the open call fail with it, without counting or logging an open.
  MMRESULT openResult = MMSYSERR_NOERROR;
  // What the device has cached, per program or key, and what cache calls it got.
  WORD cachedPrograms[128] = {};
  WORD cachedKeys[128] = {};
  std::vector<std::string> cacheCalls;

  static RecordingDevice& Current() {
    static RecordingDevice device;
    return device;
  }

  // A fixed nonzero handle stands for the device. Every successful open returns it, and the other
  // calls ignore the handle they are given.
  static HMIDIOUT Handle() { return reinterpret_cast<HMIDIOUT>(std::uintptr_t{0x5EC0}); }

  // Two devices are reported, and ids 0 and 1 share the same caps. The caps call refuses any id
  // from 2 on.
  static const MidiOutCalls& Calls() {
    static const MidiOutCalls calls{
        [] { return UINT{2}; },
        [](UINT_PTR id, LPMIDIOUTCAPSA caps, UINT size) -> MMRESULT {
          if (id >= 2) return MMSYSERR_BADDEVICEID;
          *caps = Current().caps;
          (void)size;
          return MMSYSERR_NOERROR;
        },
        [](LPHMIDIOUT out, UINT, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
          if (Current().openResult != MMSYSERR_NOERROR) return Current().openResult;
          ++Current().openCount;
          Current().log.push_back("open");
          *out = Handle();
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT) -> MMRESULT {
          --Current().openCount;
          Current().log.push_back("close");
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT, DWORD message) -> MMRESULT {
          Current().shortMessages.push_back(message);
          Current().shortTimes.push_back(timeGetTime());
          char text[16];
          // The log shows six uppercase hex digits, status in the low byte. For example, status
          // 0x90, key 0x45 and velocity 0x64 pack as 0x644590 and are logged as "644590".
          std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(message));
          Current().log.push_back(text);
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT, LPMIDIHDR header, UINT) -> MMRESULT {
          const auto* bytes = reinterpret_cast<const std::uint8_t*>(header->lpData);
          Current().longMessages.emplace_back(bytes, bytes + header->dwBufferLength);
          Current().log.push_back("sysex " + std::to_string(header->dwBufferLength));
          // The header is marked done at once, so a caller polling MHDR_DONE, such as
          // WaitUntilDone, returns without any device thread.
          header->dwFlags |= MHDR_DONE;
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT, LPMIDIHDR header, UINT) -> MMRESULT {
          header->dwFlags |= MHDR_PREPARED;
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT, LPMIDIHDR header, UINT) -> MMRESULT {
          header->dwFlags &= ~MHDR_PREPARED;
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT) -> MMRESULT {
          Current().log.push_back("reset");
          return MMSYSERR_NOERROR;
        },
        [](HMIDIOUT, UINT, LPPATCHARRAY patches, UINT flags) -> MMRESULT {
          return Cache(Current().cachedPrograms, patches, flags, "programs");
        },
        [](HMIDIOUT, UINT, LPKEYARRAY keys, UINT flags) -> MMRESULT {
          return Cache(Current().cachedKeys, keys, flags, "keys");
        }};
    return calls;
  }

  // Takes the log so far.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    shortMessages.clear();
    shortTimes.clear();
    longMessages.clear();
    return taken;
  }

 private:
  // Applies one cache call to all 128 entries. A query copies what is held into the request,
  // caching all or best fit ORs the requested bits in, and uncaching clears them. Any other flag
  // only logs the call, as its kind and flags number.
  static MMRESULT Cache(WORD* held, WORD* request, UINT flags, const char* what) {
    Current().cacheCalls.push_back(std::string(what) + " " + std::to_string(flags));
    for (int i = 0; i < 128; ++i) {
      if (flags == MIDI_CACHE_QUERY) request[i] = held[i];
      if (flags == MIDI_CACHE_ALL || flags == MIDI_CACHE_BESTFIT) held[i] |= request[i];
      if (flags == MIDI_UNCACHE) held[i] &= static_cast<WORD>(~request[i]);
    }
    return MMSYSERR_NOERROR;
  }
};

// A synthesizer with 32 notes, as the layer's reports itself.
inline MIDIOUTCAPSA SynthesizerCaps(DWORD support = 0) {
  // The MIDI map's device-list lookup counts down from wNotes, so it first tries "unknown device
  // (32+ voices)". MOD_SWSYNTH keeps the device off the port branch.
  MIDIOUTCAPSA caps{};
  std::snprintf(caps.szPname, sizeof caps.szPname, "Test Synth");
  caps.vDriverVersion = 0x0400;
  caps.wTechnology = MOD_SWSYNTH;
  caps.wVoices = 32;
  caps.wNotes = 32;
  caps.wChannelMask = 0xFFFF;
  caps.dwSupport = support;
  return caps;
}

}  // namespace vorlak::audio::midi::test_support
