// The MIDI map's calls: maps on targets, message translation, the walk of
// long messages with the private mute commands, and patch caching.
#include <algorithm>
#include <cstring>
#include <new>

#include "audio/midi/midi_targets.h"
#include "config/config.h"

using namespace vorlak::audio::midi;

namespace {

// Note counts per channel and key are kept in a std::uint8_t, so a note-on is dropped once its
// count reaches this value and the counter never wraps.
constexpr std::uint8_t kMaxNoteCount = 255;

// The map behind a handle: MMSYSERR_INVALHANDLE for a bad one,
// MMSYSERR_NOTSUPPORTED for a cache-only one unless allowed.
MMRESULT Resolve(MMAP handle, MapRecord** map, bool cacheOnlyAllowed = false) {
  *map = Maps().Find(handle);
  if (*map == nullptr) return MMSYSERR_INVALHANDLE;
  if ((*map)->cacheOnly && !cacheOnlyAllowed) return MMSYSERR_NOTSUPPORTED;
  return MMSYSERR_NOERROR;
}

// velocityScale is 16.16 fixed point: 0x10000 leaves each velocity as it is, 0x18000 turns 100
// into 150 and then clamps it to 127, and 0 turns every velocity into 0. The table must be rebuilt
// whenever velocityScale changes.
void BuildVelocityTable(MapRecord& map) {
  for (int velocity = 0; velocity < kKeys; ++velocity) {
    // 64-bit arithmetic keeps velocity times a large scale (up to 127 times 2^31) from
    // overflowing.
    const std::int64_t scaled = (std::int64_t{velocity} * map.velocityScale) >> 16;
    map.velocityTable[velocity] = static_cast<std::uint8_t>(std::min<std::int64_t>(scaled, 127));
  }
}

// Replaces the status byte's low nibble, which is the MIDI channel, and leaves the status kind and
// data bytes alone.
DWORD OnChannel(DWORD message, std::uint16_t channel) { return (message & ~DWORD{0x0F}) | channel; }

MMRESULT Send(Target& target, DWORD message) { return Calls().shortMsg(target.device, message); }

// Sends one note-off for each note-on this map counted on the channel, on the target's output
// channel. It counts both noteCounts and target.notesOn back down, so both come out zeroed for
// this map's notes.
void SilenceChannel(MapRecord& map, int channel) {
  Target& target = *map.target;
  // The key goes in the second byte; the velocity byte stays 0.
  const DWORD noteOff = 0x80u | target.channelMap[channel];
  for (int key = 0; key < kKeys; ++key) {
    for (; map.noteCounts[channel][key] > 0; --map.noteCounts[channel][key]) {
      Send(target, noteOff | (static_cast<DWORD>(key) << 8));
      --target.notesOn;
    }
  }
}

void SilenceAll(MapRecord& map) {
  for (int channel = 0; channel < kChannels; ++channel) SilenceChannel(map, channel);
}

MMRESULT Translate(MapRecord& map, DWORD message) {
  Target& target = *map.target;
  const DWORD status = message & 0xFF;
  // Data bytes without a status and system messages pass untouched; only channel messages are
  // counted, remapped or muted.
  if (status < 0x80 || status >= 0xF0) return Send(target, message);
  const int channel = static_cast<int>(status & 0x0F);
  const int key = static_cast<int>((message >> 8) & 0x7F);
  const int velocity = static_cast<int>((message >> 16) & 0x7F);
  const std::uint16_t output = target.channelMap[channel];
  DWORD out = output != channel ? OnChannel(message, output) : message;
  const bool muted = map.mapMutes[channel] != 0 || target.targetMutes[channel] != 0;
  std::uint8_t& count = map.noteCounts[channel][key];
  const DWORD kind = status & 0xF0;
  // A note-on with velocity 0 counts as a note-off. A release is sent only for a note this map
  // counted, so the device never sees a note-off for a note this map did not start, and it is
  // dropped while the channel is muted.
  if (kind == 0x80 || (kind == 0x90 && velocity == 0)) {
    if (muted || count == 0) return MMSYSERR_NOERROR;
    --count;
    --target.notesOn;
    return Send(target, out);
  }
  if (kind == 0x90) {
    // A note-on is dropped while muted or once its counter is full, and is then not counted.
    if (muted || count == kMaxNoteCount) return MMSYSERR_NOERROR;
    const std::uint8_t scaled = map.velocityTable[velocity];
    // A scaled velocity of 0 would be read by the device as a note-off, so the note is dropped
    // instead of counted.
    if (scaled == 0) return MMSYSERR_NOERROR;
    ++count;
    ++target.notesOn;
    // Swaps in the scaled velocity, e.g. 0x00643C90 (key 0x3C, velocity 100) with table[100] = 50
    // becomes 0x00323C90.
    out = (out & 0xFF00FFFFu) | (static_cast<DWORD>(scaled) << 16);
    return Send(target, out);
  }
  // Controllers, program changes, pressure and pitch bend only get their channel remapped.
  return Send(target, out);
}

// Acts on a private message's command when it is meant for this target.
void RunPrivate(MapRecord& map, const std::uint8_t* body) {
  Target& target = *map.target;
  // A 7-bit id, sign-extended from bit 6.
  const std::int16_t id = static_cast<std::int16_t>((body[0] & 0x40) != 0 ? (body[0] | ~0x7F) : (body[0] & 0x7F));
  // An id of 0 acts on any target; any other id must match the target's infoId.
  if (id != 0 && id != target.infoId) return;
  const int channel = body[2] & 0x0F;
  switch (body[1]) {
    case kPrivateClearMapMutes:
      std::fill(std::begin(map.mapMutes), std::end(map.mapMutes), 0);
      break;
    case kPrivateMuteInMap:
      map.mapMutes[channel] = 1;
      // Notes held on the channel get their note-offs now; their later note-offs are dropped
      // because the counts are already zero.
      SilenceChannel(map, channel);
      break;
    case kPrivateUnmuteInMap:
      map.mapMutes[channel] = 0;
      break;
    case kPrivateClearTargetMutes:
      std::fill(std::begin(target.targetMutes), std::end(target.targetMutes), 0);
      break;
    case kPrivateMuteInTarget: {
      target.targetMutes[channel] = 1;
      // Walks the target's whole ring from its head. The ring holds at least this map, so the
      // do-while is safe to start. Cache-only maps are skipped.
      MapRecord* other = target.maps;
      do {
        if (!other->cacheOnly) SilenceChannel(*other, channel);
        other = other->next;
      } while (other != target.maps);
      break;
    }
    case kPrivateUnmuteInTarget:
      target.targetMutes[channel] = 0;
      break;
    default:
      break;
  }
}

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// message carries two.
int DataBytesOf(std::uint8_t status) { return (status & 0xE0) == 0xC0 ? 1 : 2; }

MMRESULT WalkLongMessage(MapRecord& map, MIDIHDR& header, UINT size) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(header.lpData);
  const std::size_t length = header.dwBufferLength;
  std::uint8_t running = 0;
  std::size_t at = 0;
  while (at < length) {
    const std::uint8_t byte = bytes[at];
    if (byte == 0xF0) {
      // The search stays within the bytes after the 0xF0, so a system exclusive message must end
      // inside the buffer.
      const void* end = std::memchr(bytes + at + 1, 0xF7, length - at - 1);
      if (end == nullptr) return MMSYSERR_INVALPARAM;  // never past the buffer
      const std::size_t endAt = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - bytes);
      const std::uint8_t* body = bytes + at + 1;
      const std::size_t bodyLength = endAt - at - 1;
      // A body that starts 00 00 34 is a private command and never reaches the device. It needs
      // three more bytes (id, command, channel) to run; shorter ones are dropped silently.
      if (bodyLength >= 3 && body[0] == 0x00 && body[1] == 0x00 && body[2] == 0x34) {
        if (bodyLength >= 6) RunPrivate(map, body + 3);
      } else {
        // The header is pointed at just this message, from 0xF0 through 0xF7, and the code waits
        // for it to finish, because the same header carries the next piece.
        header.lpData = reinterpret_cast<LPSTR>(bytes + at);
        header.dwBufferLength = static_cast<DWORD>(endAt + 1 - at);
        const MMRESULT result = Calls().longMsg(map.target->device, &header, size);
        if (result != MMSYSERR_NOERROR) return result;
        WaitUntilDone(header);
      }
      // A system exclusive message cancels running status, so a data byte right after it needs a
      // new status byte.
      running = 0;
      at = endAt + 1;
      continue;
    }
    // Other system bytes, including a stray 0xF7, are refused.
    if (byte > 0xF0) return MMSYSERR_INVALPARAM;
    std::uint8_t status = byte;
    if (byte < 0x80) {
      if (running == 0) return MMSYSERR_INVALPARAM;
      status = running;
    } else {
      running = byte;
      ++at;
    }
    const int count = DataBytesOf(status);
    // The message's data bytes must all lie in the buffer. For example, 90 3C 64 3C 00 yields
    // 0x00643C90, then under running status 0x00003C90.
    if (length - at < static_cast<std::size_t>(count)) return MMSYSERR_INVALPARAM;
    DWORD message = status | (static_cast<DWORD>(bytes[at]) << 8);
    if (count == 2) message |= static_cast<DWORD>(bytes[at + 1]) << 16;
    at += static_cast<std::size_t>(count);
    // The first failing message stops the walk; the messages before it have already been sent.
    if (const MMRESULT result = Translate(map, message)) return result;
  }
  return MMSYSERR_NOERROR;
}

// The first map becomes the head. Later maps go in just before the head, so walking from the head
// gives open order.
void JoinRing(Target& target, MapRecord& map) {
  if (target.maps == nullptr) {
    target.maps = &map;
    return;
  }
  map.next = target.maps;
  map.previous = target.maps->previous;
  map.previous->next = &map;
  target.maps->previous = &map;
}

void LeaveRing(Target& target, MapRecord& map) {
  // A map that links to itself is the only member, so the ring empties. Otherwise the head moves
  // on if this map was the head.
  if (map.next == &map) {
    target.maps = nullptr;
  } else {
    map.previous->next = map.next;
    map.next->previous = map.previous;
    if (target.maps == &map) target.maps = map.next;
  }
  map.next = map.previous = &map;
}

using CacheCall = MMRESULT (*)(HMIDIOUT, UINT, WORD*, UINT);

// The cached masks of programs or drum keys: what each map asked for, as
// far as the device took it.
MMRESULT Cache(MapRecord& map, UINT number, WORD* request, UINT flags, CacheCall call,
               std::uint16_t (MapRecord::*masks)[kKeys]) {
  // Only bank or drum patch 0 is accepted.
  if (number != 0) return MMSYSERR_INVALPARAM;
  Target& target = *map.target;
  if ((target.caps.dwSupport & MIDICAPS_CACHE) == 0) return MMSYSERR_NOTSUPPORTED;
  std::uint16_t* own = map.*masks;
  switch (flags) {
    case MIDI_CACHE_ALL:
    case MIDI_CACHE_BESTFIT: {
      // After the request, asks which patches the device holds. The map's mask becomes its old
      // bits plus the requested ones, kept only where the device holds them: own 0x0001, request
      // 0x0006, held 0x0003 gives 0x0003. The request's own result is returned.
      const MMRESULT result = call(target.device, number, request, flags);
      WORD held[kKeys] = {};
      call(target.device, number, held, MIDI_CACHE_QUERY);
      for (int i = 0; i < kKeys; ++i) own[i] = static_cast<std::uint16_t>((own[i] | request[i]) & held[i]);
      return result;
    }
    case MIDI_CACHE_QUERY:
      std::copy(own, own + kKeys, request);
      return MMSYSERR_NOERROR;
    case MIDI_UNCACHE: {
      // Clears the map's bits, then releases on the device only the patches that no other
      // non-cache-only map in the ring still holds. For example, request 0x0006 while another map
      // holds 0x0004 uncaches 0x0002.
      WORD release[kKeys];
      for (int i = 0; i < kKeys; ++i) {
        own[i] = static_cast<std::uint16_t>(own[i] & ~request[i]);
        release[i] = request[i];
      }
      for (MapRecord* other = map.next; other != &map; other = other->next) {
        if (other->cacheOnly) continue;
        const std::uint16_t* held = other->*masks;
        for (int i = 0; i < kKeys; ++i) release[i] = static_cast<WORD>(release[i] & ~held[i]);
      }
      return call(target.device, number, release, MIDI_UNCACHE);
    }
    default:
      return MMSYSERR_INVALPARAM;
  }
}

}  // namespace

// Clears the whole state. A nonzero MidiMap fEnableHardReset setting lets midiMapReset reset the
// device.
MMRESULT midiMapInit() {
  MapState& state = TheMapState();
  state = MapState{};
  std::uint16_t hard = 0;
  configGetBool(nullptr, "MidiMap", "fEnableHardReset", &hard);
  state.hardReset = hard != 0;
  state.initialised = true;
  return MMSYSERR_NOERROR;
}

void midiMapTerm() {
  MapState& state = TheMapState();
  while (Target* target = state.targets) {
    // Each close unlinks the map from the ring, so this loop ends once the target has no maps
    // left.
    while (target->maps != nullptr) {
      MMAP handle = target->maps->registration.handle();
      midiMapReset(handle);
      midiMapClose(handle);
    }
    state.targets = target->next;
    delete target;
  }
  state.initialised = false;
}

MMRESULT midiMapOpen(MMAP* out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (out == nullptr) return MMSYSERR_INVALPARAM;
  *out = nullptr;
  // Maps take no callbacks of any kind.
  if (callback != 0 || instance != 0 || (flags & CALLBACK_TYPEMASK) != 0) return MMSYSERR_INVALPARAM;
  Target* target = nullptr;
  if (const MMRESULT result = FindOrMakeTarget(deviceId, &target)) return result;
  auto* map = new (std::nothrow) MapRecord;
  if (map == nullptr) return MMSYSERR_NOMEM;
  map->target = target;
  map->cacheOnly = (flags & kMidiMapCacheOnly) != 0;
  MMAP handle = map->registration.Register(Maps(), *map);
  if (handle == nullptr) {
    delete map;
    return MMSYSERR_NOMEM;
  }
  // Only the target's first open map opens the device.
  if (target->openCount == 0) {
    if (const MMRESULT result = Calls().open(&target->device, deviceId, 0, 0, 0)) {
      target->device = nullptr;
      delete map;
      return result;
    }
    SendReset(*target, target->openReset);
  }
  BuildVelocityTable(*map);
  ++target->openCount;
  JoinRing(*target, *map);
  *out = handle;
  return MMSYSERR_NOERROR;
}

MMRESULT midiMapClose(MMAP handle) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map, true)) return result;
  Target& target = *map->target;
  // Note-offs go out before the device may be closed below. Cache-only maps never pass Resolve for
  // messages, so they have nothing to silence.
  if (!map->cacheOnly) SilenceAll(*map);
  // Closing the target's last map sends closeReset, then resets and closes the device.
  if (--target.openCount == 0) {
    SendReset(target, target.closeReset);
    Calls().reset(target.device);
    Calls().close(target.device);
    target.device = nullptr;
  }
  LeaveRing(target, *map);
  delete map;
  return MMSYSERR_NOERROR;
}

MMRESULT midiMapReset(MMAP handle) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  Target& target = *map->target;
  const bool notesWereOn = target.notesOn != 0;
  SilenceAll(*map);
  // The device is reset only when this call brought the target's sounding notes from some to none,
  // so no other map still holds notes.
  if (notesWereOn && target.notesOn == 0 && TheMapState().hardReset) Calls().reset(target.device);
  return MMSYSERR_NOERROR;
}

MMRESULT midiMapSetVelocityScale(MMAP handle, std::int32_t scale) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  // Negative scales are refused, and an unchanged scale does nothing.
  if (scale < 0) return MMSYSERR_INVALPARAM;
  if (scale == map->velocityScale) return MMSYSERR_NOERROR;
  // With a scale of 0 no later note-on gets through, so the notes held now get their note-offs
  // first.
  if (scale == 0) SilenceAll(*map);
  map->velocityScale = scale;
  BuildVelocityTable(*map);
  return MMSYSERR_NOERROR;
}

MMRESULT midiMapShortMsg(MMAP handle, DWORD message) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  return Translate(*map, message);
}

MMRESULT midiMapLongMsg(MMAP handle, LPMIDIHDR header, UINT size) {
  if (header == nullptr) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & MHDR_PREPARED) == 0) return MIDIERR_UNPREPARED;
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  // Saved because WalkLongMessage repoints the header at each system exclusive message it sends.
  const LPSTR data = header->lpData;
  const DWORD length = header->dwBufferLength;
  const MMRESULT result = data != nullptr ? WalkLongMessage(*map, *header, size) : MMSYSERR_INVALPARAM;
  header->lpData = data;
  header->dwBufferLength = length;
  return result;
}

MMRESULT midiMapPrepareHeader(MMAP handle, LPMIDIHDR header, UINT size) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  // The header is prepared on the target's device, which is where WalkLongMessage sends it.
  return Calls().prepareHeader(map->target->device, header, size);
}

MMRESULT midiMapUnprepareHeader(MMAP handle, LPMIDIHDR header, UINT size) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  return Calls().unprepareHeader(map->target->device, header, size);
}

MMRESULT midiMapCachePatches(MMAP handle, UINT bank, LPPATCHARRAY patches, UINT flags) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  if (patches == nullptr) return MMSYSERR_INVALPARAM;
  return Cache(*map, bank, patches, flags, Calls().cachePatches, &MapRecord::cachedPrograms);
}

MMRESULT midiMapCacheDrumPatches(MMAP handle, UINT patch, LPKEYARRAY keys, UINT flags) {
  MapRecord* map = nullptr;
  if (const MMRESULT result = Resolve(handle, &map)) return result;
  if (keys == nullptr) return MMSYSERR_INVALPARAM;
  return Cache(*map, patch, keys, flags, Calls().cacheDrumPatches, &MapRecord::cachedDrumKeys);
}

MMRESULT midiMapGetDrumChannel(UINT deviceId, UINT* channel) {
  if (channel == nullptr) return MMSYSERR_INVALPARAM;
  Target* target = nullptr;
  // May make the target without opening its device.
  if (const MMRESULT result = FindOrMakeTarget(deviceId, &target)) return result;
  *channel = target->drumChannel;
  return MMSYSERR_NOERROR;
}
