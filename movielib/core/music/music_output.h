// Music output: the library-wide settings found at start-up and the event
// ring all music media of the process share. A medium's generation inserts
// stamped words into its pending list (pending_music_events.h) and moves
// those that fall due into the ring; a scheduler task on the timer thread
// drains the ring, sending each message to the MIDI mapper when its time
// comes.
//
// A ring slot holds a MIDI message word (bit 31 clear) or a time stamp: the
// clock ms with bit 31 set, before which what follows is not sent. Stamps
// compare with the clock in 31 bits, so a clock past 2^31 compares as well.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/lock_order.h"
#include "win/kernel.h"
#include "win/winmm.h"

namespace cincore::music {

struct MusicOutputSettings {
  bool available = false;  // the MIDI mapper opened at start-up
  std::uint16_t timerPeriodMin = 0;
  std::uint16_t timerPeriodMax = 0;
  std::uint32_t channelRanges = 0;  // kBaseRange, kExtendedRange or both
  bool slowByteSwap = false;
};

MusicOutputSettings& MusicOutput();

// The midiOut calls music makes, which tests replace.
struct MusicMidiCalls {
  MMRESULT (*open)(LPHMIDIOUT out, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT (*close)(HMIDIOUT midiOut);
  MMRESULT (*shortMsg)(HMIDIOUT midiOut, DWORD message);
  MMRESULT (*reset)(HMIDIOUT midiOut);
  MMRESULT (*getVolume)(HMIDIOUT midiOut, LPDWORD volume);
  MMRESULT (*setVolume)(HMIDIOUT midiOut, DWORD volume);
  MMRESULT (*getDevCaps)(UINT_PTR deviceId, LPMIDIOUTCAPSA caps, UINT capsSize);
};
const MusicMidiCalls& MidiCalls();
// For tests: null goes back to the layer's calls.
void UseMusicMidiCalls(const MusicMidiCalls* calls);

// The channel ranges a mapper's channel mask allows, before the
// "MapperSupport" setting ("Extended", "Base" or "Both", in any case).
std::uint32_t ChannelRangesFor(WORD channelMask, const char* mapperSupport);

inline constexpr std::size_t kRingSlots = 4000;
inline const HMIDIOUT kNoMidiOut = reinterpret_cast<HMIDIOUT>(std::uintptr_t{0xFFF0});
// The ring's scheduler task is named by this owner.
inline constexpr std::uint32_t kRingTaskOwner = 0x4D555349;  // "MUSI"

struct MusicEventRing {
  platform::RankedRecursiveMutex lock{platform::LockRank::kMusicRing};
  std::size_t read = 0;
  std::size_t write = 0;
  HMIDIOUT midiOut = kNoMidiOut;
  std::uint16_t timerPeriodMin = 0;
  std::uint16_t timerPeriodMax = 0;
  std::uint32_t flag = 0;
  bool timerActive = false;
  std::array<std::uint32_t, kRingSlots> slots{};

  bool Empty() const { return read == write; }
  static std::size_t NextSlot(std::size_t slot) { return slot + 1 == kRingSlots ? 0 : slot + 1; }
  // Slots the writer may still fill: one always stays free.
  std::size_t Room() const { return (read + kRingSlots - write - 1) % kRingSlots; }
};

// The process's ring: made by the first medium that takes it, freed with
// the last that lets it go.
MusicEventRing* TakeMusicRing();
void ReleaseMusicRing();
MusicEventRing* CurrentMusicRing();

// Raised by the ring's task and by whatever removes it; a task that finds
// it raised steps aside.
class ReentryGuard {
 public:
  ReentryGuard();
  ~ReentryGuard();
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;
  // Whether this holder is the only one.
  bool Alone() const { return alone_; }

 private:
  bool alone_;
};

// Removes the ring's task with the guard raised and the ring's lock held.
void RemoveRingTask(MusicEventRing& ring);

// The ring's scheduler task (timer thread): sends what is due; a stamp in
// the future ends the run and sets the task's next due time.
void MusicTimerCallback(std::uint32_t timerId, std::uint32_t message, std::uint32_t owner, void* taskSlot,
                        std::uintptr_t parameter);

// Whether clock time a has come by now (31-bit comparison of stamps).
bool StampDue(std::uint32_t stamp, std::uint32_t now);
// Ms from now until the stamp's time (0 when due).
std::uint32_t StampAhead(std::uint32_t stamp, std::uint32_t now);

}  // namespace cincore::music
