// The MIDI map: between the MIDI sequencer and the MIDI output devices.
// Per device it keeps one target (the open device, its channel map, muted
// channels, drum channel and the system-exclusive resets to send, from the
// MidiMap settings), and on it any number of maps. A map translates the
// sequencer's messages: channels are remapped or muted, note-on velocities
// scaled, every sounding note counted so that it can be silenced later,
// and a private system-exclusive message lets music mute and unmute
// channels. The calls follow the midiOut calls and return their codes.
//
// The devices are reached through a table of midiOut calls, which tests
// replace with a recording device.
#pragma once

#include <cstdint>

#include "win/winmm.h"

// Opaque: a key in the map table, never an address.
class MidiMap;
using MMAP = MidiMap*;

namespace vorlak::audio::midi {

struct MidiOutCalls {
  UINT (*getNumDevs)();
  MMRESULT (*getDevCaps)(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize);
  MMRESULT (*open)(LPHMIDIOUT out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT (*close)(HMIDIOUT midiOut);
  MMRESULT (*shortMsg)(HMIDIOUT midiOut, DWORD message);
  MMRESULT (*longMsg)(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
  MMRESULT (*prepareHeader)(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
  MMRESULT (*unprepareHeader)(HMIDIOUT midiOut, LPMIDIHDR header, UINT size);
  MMRESULT (*reset)(HMIDIOUT midiOut);
  MMRESULT (*cachePatches)(HMIDIOUT midiOut, UINT bank, LPPATCHARRAY patches, UINT flags);
  MMRESULT (*cacheDrumPatches)(HMIDIOUT midiOut, UINT patch, LPKEYARRAY keys, UINT flags);
};

const MidiOutCalls& SystemMidiOutCalls();
// For tests, between midiMapTerm and midiMapInit: null goes back to the system's.
void UseMidiOutCalls(const MidiOutCalls* calls);

// A map that only holds its device open (for quick opens later) and refuses
// every call but close with MMSYSERR_NOTSUPPORTED.
inline constexpr DWORD kMidiMapCacheOnly = 0x80000000u;

// The private system-exclusive message: F0 00 00 34 <target id> <command> <argument> ... F7.
inline constexpr std::uint8_t kPrivateClearMapMutes = 0;
inline constexpr std::uint8_t kPrivateMuteInMap = 1;
inline constexpr std::uint8_t kPrivateUnmuteInMap = 2;
inline constexpr std::uint8_t kPrivateClearTargetMutes = 16;
inline constexpr std::uint8_t kPrivateMuteInTarget = 17;
inline constexpr std::uint8_t kPrivateUnmuteInTarget = 18;

}  // namespace vorlak::audio::midi

// Reads MidiMap fEnableHardReset (0). Always 0.
MMRESULT midiMapInit();
// Resets and closes every open map and forgets every target.
void midiMapTerm();

// No callback or instance (MMSYSERR_INVALPARAM); flags: kMidiMapCacheOnly
// or 0. Opens the device with its first map and sends its open reset.
MMRESULT midiMapOpen(MMAP* map, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Silences what the map sounds; the last map on a device sends its close
// reset, then resets and closes it.
MMRESULT midiMapClose(MMAP map);
// Silences every channel of the map; with hard reset on, resets the device
// once no note of any map sounds any more.
MMRESULT midiMapReset(MMAP map);
// 16.16, not negative; 0 silences the map first.
MMRESULT midiMapSetVelocityScale(MMAP map, std::int32_t scale);
MMRESULT midiMapShortMsg(MMAP map, DWORD message);
// Walks the buffer: channel messages (running status kept) are translated,
// private messages acted on, other system-exclusive messages sent on their
// own. The header's data and length are as they were when it returns.
MMRESULT midiMapLongMsg(MMAP map, LPMIDIHDR header, UINT size);
MMRESULT midiMapPrepareHeader(MMAP map, LPMIDIHDR header, UINT size);
MMRESULT midiMapUnprepareHeader(MMAP map, LPMIDIHDR header, UINT size);
// bank / patch must be 0. MIDI_CACHE_ALL, MIDI_CACHE_BESTFIT, MIDI_CACHE_QUERY
// or MIDI_UNCACHE; MMSYSERR_NOTSUPPORTED when the device cannot cache.
MMRESULT midiMapCachePatches(MMAP map, UINT bank, LPPATCHARRAY patches, UINT flags);
MMRESULT midiMapCacheDrumPatches(MMAP map, UINT patch, LPKEYARRAY keys, UINT flags);
// The device's drum channel, 0-based.
MMRESULT midiMapGetDrumChannel(UINT deviceId, UINT* channel);
