// The map's records: one target per device in use, the maps on it in a
// ring, and the state shared by all of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "audio/midi/midi_map.h"
#include "common/handle_registry.h"
#include "res/res.h"

namespace vorlak::audio::midi {

inline constexpr int kChannels = 16;
inline constexpr int kKeys = 128;
inline constexpr std::uint16_t kDefaultDrumChannel = 9;

struct MapRecord;
using MapRegistry = vorlak::HandleRegistry<MidiMap, MapRecord, 0x4D4D>;  // "MM"

struct Target {
  Target* next = nullptr;
  UINT deviceId = 0;
  MIDIOUTCAPSA caps{};
  std::int16_t infoId = 0;  // the device info applied; private messages name it
  std::uint16_t drumChannel = kDefaultDrumChannel;
  std::uint16_t channelMap[kChannels] = {};
  std::uint16_t targetMutes[kChannels] = {};
  ResRef openReset = 0;
  ResRef closeReset = 0;
  std::uint16_t openCount = 0;
  HMIDIOUT device = nullptr;
  std::int16_t notesOn = 0;
  MapRecord* maps = nullptr;  // entry into the ring
};

struct MapRecord {
  vorlak::HandleRegistration<MapRegistry> registration;
  Target* target = nullptr;
  MapRecord* next = this;
  MapRecord* previous = this;
  bool cacheOnly = false;
  std::int32_t velocityScale = 0x10000;
  std::uint8_t velocityTable[kKeys] = {};
  std::uint16_t mapMutes[kChannels] = {};
  std::uint8_t noteCounts[kChannels][kKeys] = {};
  std::uint16_t cachedDrumKeys[kKeys] = {};
  std::uint16_t cachedPrograms[kKeys] = {};
};

struct MapState {
  bool initialised = false;
  bool hardReset = false;
  Target* targets = nullptr;
};

MapState& TheMapState();
MapRegistry& Maps();
const MidiOutCalls& Calls();

// The device's target, made (with its settings applied) when there is
// none yet. MMSYSERR_BADDEVICEID past the last device, MMSYSERR_NOMEM, or
// the caps call's error.
MMRESULT FindOrMakeTarget(UINT deviceId, Target** target);
// Waits for a device to mark a header it accepted as played.
inline void WaitUntilDone(MIDIHDR& header) {
  while ((std::atomic_ref<DWORD>(header.dwFlags).load() & MHDR_DONE) == 0) std::this_thread::yield();
}

// Sends a reset resource (XSYS) to the open device and waits for it.
void SendReset(Target& target, ResRef reset);

}  // namespace vorlak::audio::midi
