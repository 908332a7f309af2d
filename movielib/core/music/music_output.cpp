/*
 * Holds the library-wide music state: the settings StartMusicOutput probes, the replaceable
 * midiOut calls, and one event ring that TakeMusicRing hands out and ReleaseMusicRing frees with
 * its last holder. MusicTimerCallback drains the ring on the timer thread under its lock, sending
 * message words and rescheduling itself at future stamps. RemoveRingTask and the callback both
 * raise the reentry count, so a run that overlaps a removal steps aside.
 */
#include "music/music_output.h"

#include <cctype>
#include <cstring>
#include <mutex>
#include <new>

#include "library_services.h"
#include "music/music_channels.h"
#include "time/scheduler.h"
#include "time/scheduler_table.h"

namespace cincore::music {
namespace {

const MusicMidiCalls* current = nullptr;

// Starts at -1, so only a guard raised while no other is held brings it to 0 and is alone.
std::atomic<std::int32_t> gReentry{-1};
std::int32_t gRingHolders = 0;
MusicEventRing* gRing = nullptr;

// Letters compare without case; a prefix does not match.
bool SameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

}  // namespace

MusicOutputSettings& MusicOutput() {
  static MusicOutputSettings settings;
  return settings;
}

const MusicMidiCalls& MidiCalls() {
  static const MusicMidiCalls calls{&::midiOutOpen,      &::midiOutClose,     &::midiOutShortMsg,  &::midiOutReset,
                                    &::midiOutGetVolume, &::midiOutSetVolume, &::midiOutGetDevCapsA};
  return current != nullptr ? *current : calls;
}

void UseMusicMidiCalls(const MusicMidiCalls* calls) { current = calls; }

std::uint32_t ChannelRangesFor(WORD mask, const char* mapperSupport) {
  // Later tests override earlier ones: bits 0-9 win over bits 12-15, a mask of 0 keeps both
  // ranges, and a recognised setting overrides the mask.
  std::uint32_t ranges = kBaseRange | kExtendedRange;
  if ((mask & 0xF000) != 0) ranges = kBaseRange;
  if ((mask & 0x03FF) != 0) ranges = kExtendedRange;
  if (SameLetters(mapperSupport, "Extended")) ranges = kExtendedRange;
  if (SameLetters(mapperSupport, "Base")) ranges = kBaseRange;
  if (SameLetters(mapperSupport, "Both")) ranges = kBaseRange | kExtendedRange;
  return ranges;
}

bool StampDue(std::uint32_t stamp, std::uint32_t now) {
  // Due when the 31-bit distance ahead is 0 or at least 2^30: stamp 150 at now 100 is 50 ahead,
  // not due; stamp 100 at now 150 wraps to 0x7FFFFFCE, due.
  const std::uint32_t ahead = ((stamp & ~kStampBit) - now) & ~kStampBit;
  return ahead == 0 || ahead >= 0x40000000u;
}

std::uint32_t StampAhead(std::uint32_t stamp, std::uint32_t now) {
  return StampDue(stamp, now) ? 0 : ((stamp & ~kStampBit) - now) & ~kStampBit;
}

MusicEventRing* TakeMusicRing() {
  if (gRing == nullptr) {
    gRing = new (std::nothrow) MusicEventRing;
    if (gRing == nullptr) return nullptr;
  }
  ++gRingHolders;
  return gRing;
}

void ReleaseMusicRing() {
  // The last holder removes the task before the ring is freed, and gRing goes null, which the
  // callback checks.
  if (gRing == nullptr || --gRingHolders > 0) return;
  RemoveRingTask(*gRing);
  delete gRing;
  gRing = nullptr;
}

MusicEventRing* CurrentMusicRing() { return gRing; }

ReentryGuard::ReentryGuard() : alone_(gReentry.fetch_add(1) + 1 == 0) {}
ReentryGuard::~ReentryGuard() { gReentry.fetch_sub(1); }

void RemoveRingTask(MusicEventRing& ring) {
  ReentryGuard guard;
  std::lock_guard hold(ring.lock);
  RemoveSchedulerTask(kRingTaskOwner);
}

void MusicTimerCallback(std::uint32_t, std::uint32_t, std::uint32_t owner, void* taskSlot, std::uintptr_t) {
  MusicEventRing* ring = gRing;
  if (ring == nullptr) return;
  ReentryGuard guard;
  // A removal or another run is under way: this run clears timerActive and leaves the ring
  // untouched.
  if (!guard.Alone()) {
    ring->timerActive = false;
    RemoveSchedulerTask(owner);
    return;
  }
  std::lock_guard hold(ring->lock);
  const MusicMidiCalls& calls = MidiCalls();
  const std::uint32_t now = timeGetTime();
  bool waiting = false;
  while (!ring->Empty()) {
    const std::uint32_t word = ring->slots[ring->read];
    // Message words are sent at once, and stamps already due are dropped.
    if ((word & kStampBit) == 0) {
      calls.shortMsg(ring->midiOut, word);
      ring->read = MusicEventRing::NextSlot(ring->read);
      continue;
    }
    if (StampDue(word, now)) {
      ring->read = MusicEventRing::NextSlot(ring->read);
      continue;
    }
    // Due within the timer's coarsest step: taken now, and what follows
    // goes at the next run. A stamp with nothing behind it yet stays: the
    // words moved in behind it later must still wait for its time, and the
    // task stays due then rather than finding the ring empty and going.
    const std::uint32_t ahead = StampAhead(word, now);
    const std::size_t behind = MusicEventRing::NextSlot(ring->read);
    if (ahead <= ring->timerPeriodMax && behind != ring->write) ring->read = behind;
    if (taskSlot != nullptr) {
      // The stamp keeps 31 bits of its time; the task's due time takes the
      // clock's full range, or a clock past 2^31 would make it lie in the past.
      SchedulerLock scheduler;
      static_cast<TaskSlot*>(taskSlot)->dueMs = now + ahead;
    } else {
      // With no task slot to reschedule, only the ring's flag is raised.
      ring->flag = 1;
    }
    waiting = true;
    break;
  }
  // The task leaves once a run has drained the ring.
  if (!waiting || ring->Empty()) {
    ring->timerActive = false;
    RemoveSchedulerTask(owner);
  }
}

}  // namespace cincore::music

namespace cincore {

bool StartMusicOutput() {
  using namespace music;
  MusicOutputSettings& settings = MusicOutput();
  settings = MusicOutputSettings{};
  const MusicMidiCalls& calls = MidiCalls();
  HMIDIOUT mapper = nullptr;
  if (calls.open(&mapper, MIDI_MAPPER, 0, 0, 0) != MMSYSERR_NOERROR) return true;  // plays on without music
  calls.close(mapper);
  settings.available = true;
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) != MMSYSERR_NOERROR) return false;
  settings.timerPeriodMin = static_cast<std::uint16_t>(caps.wPeriodMin);
  settings.timerPeriodMax = static_cast<std::uint16_t>(std::min<UINT>(caps.wPeriodMax, 0xFFFF));
  MIDIOUTCAPSA midiCaps{};
  // The mapper plays on device 0, whose caps it has.
  if (calls.getDevCaps(MIDI_MAPPER, &midiCaps, sizeof midiCaps) != MMSYSERR_NOERROR) {
    calls.getDevCaps(0, &midiCaps, sizeof midiCaps);
  }
  char support[12] = {};
  GetPrivateProfileStringA("Music 32", "MapperSupport", "", support, sizeof support, "CVW.INI");
  // If neither caps query succeeds the mask stays 0, giving both ranges unless the setting names
  // one.
  settings.channelRanges = ChannelRangesFor(midiCaps.wChannelMask, support);
  return true;
}

}  // namespace cincore
