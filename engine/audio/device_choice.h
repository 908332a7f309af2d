// Choosing the default wave and MIDI output devices when the audio manager
// starts. The system calls are taken from a table, so that tests can stand
// in for the devices and the registry.
#pragma once

#include <cstdint>

#include "win/advapi.h"
#include "win/winmm.h"

namespace vorlak::audio {

struct DeviceCalls {
  UINT (*waveOutGetNumDevs)();
  MMRESULT (*waveOutGetDevCapsA)(UINT_PTR deviceId, LPWAVEOUTCAPSA caps, UINT capsSize);
  UINT (*midiOutGetNumDevs)();
  MMRESULT (*midiOutGetDevCapsA)(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize);
  MMRESULT (*midiOutOpen)(LPHMIDIOUT out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT (*midiOutClose)(HMIDIOUT midiOut);
  LSTATUS (*RegOpenKeyExA)(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
  LSTATUS (*RegQueryValueExA)(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                              LPDWORD dataSize);
  LSTATUS (*RegCloseKey)(HKEY key);
};

// The calls of the system (the platform layer).
const DeviceCalls& SystemDeviceCalls();

// Audio.DefaultWaveDevice (a device number, or a name in any case), else the
// system's preferred playback device by name, else device 0.
std::uint16_t ChooseDefaultWaveDevice(const DeviceCalls& calls);
// Audio.DefaultMidiDevice, else the device the system's MIDI mapper holds,
// else the synthesizer with the most voices (the lowest id on a tie), else 0.
std::uint16_t ChooseDefaultMidiDevice(const DeviceCalls& calls);

}  // namespace vorlak::audio
