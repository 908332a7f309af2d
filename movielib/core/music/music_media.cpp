/*
 * Plays a music track. MusicMedia answers the media calls for rate, volume, time, activity and
 * task by opening or closing the music output and running Generate. Generate decodes event words
 * up to a look-ahead limit into stamped MIDI words, which wait in pending and are then flushed
 * into the ring. Decoding walks the words of the sample table through the edit list: PositionAt
 * finds the word and media time for a movie time, and GenerateUntil steps through rests, notes and
 * controllers while FollowEdits and ResumeAtNextEdit carry it across edits. generatedClock (clock
 * ms) and generatedTime (movie time) record how far generation has reached.
 */
#include "music/music_media.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/byte_fields.h"

#include "block_selectors.h"
#include "block_table.h"
#include "client_records.h"
#include "movie/movie_record.h"
#include "time/movie_clock.h"

namespace cincore {
namespace {

using namespace music;

constexpr std::int32_t kTimeOutside = -2015;
constexpr std::int32_t kTooLarge = -2027;
constexpr std::int32_t kBadIndex = -2039;
constexpr std::int32_t kNoRecord = -2034;
constexpr std::int32_t kReadFailed = -19;
// Six fields of 4, 4, 4, 2, 2 and 4 bytes, as GetSampleDescription writes them.
constexpr std::uint32_t kSampleDescriptionSize = 20;

// Wrap-aware: a = 0xFFFFFFF0 comes before b = 0x10, since a - b read as signed is -32.
bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

}  // namespace

MusicMedia::MusicMedia() : MediaRecord(MediaKind::kMusic) {}

MusicMedia::~MusicMedia() {
  // Without a ring there is no output to stop and nothing to release.
  if (ring == nullptr) return;
  if (OutputOpen()) {
    StopOutput();
    CloseOutput();
  }
  ReleaseMusicRing();
}

// The StampedSink that the ChannelAssigner writes to: stamped words wait in pending until Generate
// flushes them into the ring.
void MusicMedia::Insert(std::uint32_t clockMs, std::uint32_t word) { pending.Insert(clockMs, word); }

void MusicMedia::SetEnabled(bool on) { enabled = on; }
bool MusicMedia::IsEnabled() { return MusicOutput().available && enabled; }

void MusicMedia::SetActive(bool on) {
  if (!MusicOutput().available) return;
  active = on;
  if (!on) {
    if (OutputOpen()) {
      StopOutput();
      CloseOutput();
    }
    return;
  }
  // The output opens only when there is something to hear, that is, with a positive rate and
  // volume.
  if (rate > 0 && volume > 0 && !OutputOpen() && OpenOutput()) Generate();
}

std::int32_t MusicMedia::GetStatus() { return MusicOutput().available ? 0 : kNoMusicOutput; }

std::int32_t MusicMedia::Prepare(std::int32_t, std::int32_t) { return MusicOutput().available ? 0 : kNoMusicOutput; }

void MusicMedia::GoToTime(std::int32_t time) {
  if (!MusicOutput().available) return;
  if (OutputOpen()) StopOutput();
  // Set one ms short of that time's clock; GenerateUntil starts its local clock from this value.
  generatedClock = MovieTimeToMs(*movie, time) - 1;
  if (Playable() && OutputOpen()) Generate();
}

void MusicMedia::SetRate(std::int32_t newRate) {
  if (!MusicOutput().available) return;
  if (newRate <= 0 && OutputOpen()) {
    StopOutput();
    CloseOutput();
  }
  if (newRate > 0 && OutputOpen()) {
    // With the output open, an unchanged positive rate leaves generation running untouched.
    if (newRate == rate) return;
    StopOutput();
  }
  rate = newRate;
  if (!Playable()) return;
  if (!OutputOpen() && !OpenOutput()) return;
  const std::uint32_t now = timeGetTime();
  // If generation had run ahead of now (wrap-aware), its clock is set back to 10 ms before now.
  if (Before(now, generatedClock)) generatedClock = now - 10;
  Generate();
}

void MusicMedia::SetVolume(std::int16_t newVolume) {
  if (!MusicOutput().available) return;
  // Clamped to [-256, 256], so 300 becomes 256 and -400 becomes -256; zero or below is silent.
  const std::int16_t clamped = static_cast<std::int16_t>(std::clamp<std::int32_t>(newVolume, -256, 256));
  if (clamped <= 0) {
    // The output closes only on the step from audible to silent.
    if (volume > 0 && OutputOpen()) {
      StopOutput();
      CloseOutput();
    }
    volume = clamped;
    return;
  }
  // Rising from silence reopens the output only if it would play (enabled, active and a rate of at
  // least 1), and generation then restarts 1 ms before now.
  if (volume <= 0 && enabled && active && rate >= 1 && !OutputOpen()) {
    ApplyVolume(clamped);
    if (OpenOutput()) {
      generatedClock = timeGetTime() - 1;
      Generate();
    }
    return;
  }
  ApplyVolume(clamped);
}

void MusicMedia::SetPlayRange(std::int32_t start, std::int32_t end) {
  playStart = start;
  playEnd = end;
}

void MusicMedia::Task() {
  if (!MusicOutput().available || !Playable()) return;
  if (!OutputOpen() && !OpenOutput()) {
    StopOutput();
    return;
  }
  Generate();
}

std::int32_t MusicMedia::GetTimeScale() {
  if (!MusicOutput().available) return 0;
  return mediaTimeScale;
}

std::int16_t MusicMedia::GetLanguage() { return static_cast<std::int16_t>(language); }

// ---- Generation ----------------------------------------------------------

void MusicMedia::Generate() {
  bool empty;
  {
    // flag and Empty are read and written here only under ring->lock.
    std::lock_guard hold(ring->lock);
    ring->flag = 0;
    empty = ring->Empty();
  }
  // A drained ring needs no timer task; RegisterRingTask below adds one back if this pass leaves
  // words in it.
  if (empty) {
    ring->timerActive = false;
    RemoveRingTask(*ring);
  }
  const std::int32_t end = std::min(playEnd, trackDuration);
  const std::int64_t ahead = std::int64_t{GetMovieTimeNow(*movie)} + lookAhead;
  // The earlier of the play end (or the track end) and now plus lookAhead, in movie time.
  const auto limit = static_cast<std::int32_t>(std::min<std::int64_t>(end, ahead));
  // Less than half a second is left for a later pass, unless it is the rest
  // of the track: no later pass would generate it.
  const bool toTheEnd = limit == end;
  // Example: with movieTimeScale 600, generatedTime 1000 and limit 1200, the gap of 200 is under
  // 300, so it waits for a later pass unless 1200 is end.
  if (!exhausted && limit > generatedTime && (limit - generatedTime >= movieTimeScale / 2 || toTheEnd)) {
    GenerateUntil(limit);
    generatedTime = limit;
  } else if (pending.Size() == 0) {
    return;
  }
  // Once nothing more will be generated, the notes' ends still pending go
  // too (those the ring had no room for go at a later task).
  if (exhausted || generatedTime >= end) {
    pending.FlushAllInto(*ring);
  } else {
    pending.FlushInto(*ring, generatedClock);
  }
  {
    std::lock_guard hold(ring->lock);
    if (ring->Empty()) return;
  }
  RegisterRingTask();
}

music::MusicTimeLine MusicMedia::TimeLine(std::size_t edit) const {
  return music::MusicTimeLine({movie->anchorMs, movie->anchorTime, movie->timeScale, movie->rate}, mediaTimeScale,
                              editList[edit]);
}

// A stamp is written only when to is strictly later (wrap-aware), so the clock never moves back.
void MusicMedia::MoveClock(std::uint32_t& clock, std::uint32_t to) {
  if (!Before(clock, to)) return;
  Insert(to, to | kStampBit);
  clock = to;
}

bool MusicMedia::SampleBytes(const MusicSample& sample, void* destination) {
  // A sample of no bytes succeeds without touching destination or source.
  if (sample.size == 0) return true;
  // preloaded is an offset into preloadBuffer. A negative offset means reading size bytes at
  // fileOffset, which fails when there is no source.
  if (sample.preloaded >= 0) {
    std::memcpy(destination, preloadBuffer.data() + sample.preloaded, sample.size);
    return true;
  }
  return source && source->Read(sample.fileOffset, destination, sample.size);
}

bool MusicMedia::LoadSample(std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= sampleTable.size()) return false;
  const MusicSample& sample = sampleTable[static_cast<std::size_t>(index)];
  std::vector<std::uint8_t> bytes(sample.size);
  if (!SampleBytes(sample, bytes.data())) {
    RecordError(static_cast<std::int16_t>(kReadFailed));
    return false;
  }
  // Bytes past the last multiple of four are dropped: size 10 yields 2 words.
  words.resize(sample.size / 4);
  // The file holds big-endian words, and DecodeEvent reads native ones.
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = platform::LoadBigEndianU32(&bytes[4 * i]);
  loadedSample = index;
  // The walk through a newly loaded sample always begins at its first word.
  position = 0;
  return true;
}

MusicMedia::Positioning MusicMedia::PositionAt(std::int64_t m, std::uint32_t& clock, std::size_t firstEdit) {
  // editIndex ends as the last edit from firstEdit on that starts at or before m, or as firstEdit
  // when none does.
  if (firstEdit >= editList.size()) return Positioning::kNothingPlays;
  editIndex = firstEdit;
  for (std::size_t i = firstEdit; i < editList.size(); ++i) {
    if (editList[i].movieStart <= m) editIndex = i;
  }
  // Empty edits are skipped and m moves to the start of the next edit; running off the list means
  // nothing plays.
  while (editList[editIndex].Empty()) {
    if (editIndex + 1 >= editList.size()) return Positioning::kNothingPlays;
    m = editList[++editIndex].movieStart;
  }
  const music::MusicTimeLine line = TimeLine();
  const std::int64_t target = line.MediaAtMovieTime(m);
  std::int32_t index = 0;
  // The last sample that starts strictly before the target, or sample 0 when none does.
  for (std::size_t i = 0; i < sampleTable.size(); ++i) {
    if (sampleTable[i].startTime < target) index = static_cast<std::int32_t>(i);
  }
  if (sampleTable.empty()) return Positioning::kNothingPlays;
  // kUnreadable, unlike kNothingPlays, leaves exhausted unset in GenerateUntil, so a later pass
  // tries again.
  if (!LoadSample(index)) return Positioning::kUnreadable;
  // The walk passes every rest that ends by the target; the events after
  // the last of them fall at the time it reached, also where no rest
  // follows them before the words end: a note still sounding at the target
  // sounds on from there.
  std::int64_t reached = sampleTable[static_cast<std::size_t>(index)].startTime;
  std::size_t at = 0;
  std::size_t after = 0;  // the word after the last rest passed
  while (at < words.size() && reached != target) {
    const MusicEvent event = DecodeEvent(words, at);
    if (event.kind == EventKind::kRest) {
      // Example: with a sample at 0, a target of 250 and rests of 100, two rests are passed
      // (reached 200), and the third would end at 300, so the walk stops with 50 of it consumed.
      if (reached + event.duration > target) break;
      reached += event.duration;
      after = at + 1;
    } else if (event.kind == EventKind::kMarker) {
      after = at + 1;
      break;
    }
    at += event.words;
  }
  position = after;
  eventMedia = reached;
  // How much of the events at position lies behind the target; it is zero when the chosen sample
  // starts at or after the target.
  consumed = std::max<std::int64_t>(target - reached, 0);
  positioned = true;
  resuming = false;
  MoveClock(clock, line.ClockAtMedia(eventMedia + consumed));
  return Positioning::kPositioned;
}

bool MusicMedia::NextEditContinues(std::size_t i) const {
  if (i + 1 >= editList.size()) return false;
  const music::MusicEdit& next = editList[i + 1];
  // Continuous means the next edit is not empty and starts in media exactly where this one ends,
  // so the words play on without repositioning.
  return !next.Empty() && next.mediaTime == TimeLine(i).MediaAtMovieTime(editList[i].End());
}

void MusicMedia::ResumeAtNextEdit() {
  // The next GenerateUntil iteration positions at the end of this edit in movie time and searches
  // from the following edit.
  positioned = false;
  resuming = true;
  resumeTime = editList[editIndex].End();
  resumeEdit = editIndex + 1;
}

std::size_t MusicMedia::LastEditOfMusic() {
  // runFirst to runLast caches the run of continuous edits around editIndex, and the run is
  // rebuilt only when editIndex leaves it.
  if (editIndex < runFirst || editIndex > runLast) {
    runFirst = runLast = editIndex;
    while (NextEditContinues(runLast)) ++runLast;
  }
  return runLast;
}

void MusicMedia::FollowEdits() {
  while (editIndex + 1 < editList.size()) {
    // Until the event time reaches this edit's end, the current edit still applies.
    if (!TimeLine().MediaAtOrPastEnd(eventMedia)) return;
    if (!NextEditContinues(editIndex)) {
      ResumeAtNextEdit();
      return;
    }
    ++editIndex;
  }
}

void MusicMedia::GenerateUntil(std::int64_t limit) {
  const std::uint32_t ranges = MusicOutput().channelRanges;
  // A local clock: each event is stamped at c, and generatedClock takes c's final value.
  std::uint32_t c = generatedClock;
  while (true) {
    if (!positioned) {
      const Positioning positioning =
          resuming ? PositionAt(resumeTime, c, resumeEdit) : PositionAt(MsToMovieTime(*movie, c), c);
      // exhausted stops later passes from generating and makes Generate flush everything still
      // pending.
      if (positioning == Positioning::kNothingPlays) exhausted = true;
      if (positioning != Positioning::kPositioned) break;
    }
    const music::MusicTimeLine line = TimeLine();
    // Stops once the current event time, mapped through this edit's time line, is no longer before
    // the limit.
    if (!line.MediaBefore(eventMedia + consumed, limit)) break;
    if (position >= words.size()) {
      const std::int32_t next = loadedSample + 1;
      if (static_cast<std::size_t>(next) < sampleTable.size()) {
        if (!LoadSample(next)) break;  // an unreadable sample is tried again at the next pass
        continue;
      }
      // The words have run out: nothing more plays until the edits jump
      // elsewhere in the tune, and the edit that does may play it again.
      editIndex = LastEditOfMusic();
      if (editIndex + 1 >= editList.size()) {
        exhausted = true;
        break;
      }
      ResumeAtNextEdit();
      continue;
    }
    const MusicEvent event = DecodeEvent(words, position);
    position += event.words;
    switch (event.kind) {
      case EventKind::kRest:
        // A rest of no length still moves on by a unit.
        eventMedia += consumed + std::max<std::int64_t>(std::int64_t{event.duration} - consumed, 1);
        consumed = 0;
        FollowEdits();
        if (positioned) MoveClock(c, TimeLine().ClockAtMedia(eventMedia));
        break;
      case EventKind::kNote:
      case EventKind::kExtendedNote: {
        // A note that ended by the positioning target is not sounded. One that began before it
        // sounds from c, and its end is still measured from eventMedia.
        if (event.duration <= consumed) break;
        // The note sounds for its length at the rate of the edit it starts
        // in, but not past the end of its music: not into an empty edit,
        // over another part of the tune or beyond the track.
        std::uint32_t end = line.ClockAtMedia(eventMedia + event.duration);
        const std::uint32_t musicEnd = line.ClockAtMovieTime(editList[LastEditOfMusic()].End());
        if (Before(musicEnd, end)) end = musicEnd;
        if (Before(end, c)) end = c;
        std::uint32_t pitch = event.pitch;
        std::uint32_t fraction = 0;
        // 8.8 pitch: 0x3C80 gives pitch 60 with fraction 128, half a semitone up. Extended pitches
        // up to 128 are plain note numbers.
        if (event.kind == EventKind::kExtendedNote && pitch > 128) {
          fraction = pitch & 0xFF;
          pitch = (pitch >> 8) & 0x7F;
        }
        // parts maps the event's part to its instrument code; for an unbound part that is
        // kNoInstrument, and the note makes no sound.
        channels.Note(*this, ranges, parts[event.part], c, end, pitch, fraction, event.velocity);
        break;
      }
      case EventKind::kController:
      case EventKind::kExtendedController:
        channels.Controller(*this, ranges, parts[event.part], c, event.controller, event.value);
        break;
      // position is already past the marker, so the next pass continues after it.
      case EventKind::kMarker:
        generatedClock = c;
        return;
      default:
        break;
    }
  }
  generatedClock = c;
}

// ---- Samples ---------------------------------------------------------------

std::int32_t MusicMedia::ReadSample(SampleRead& read) {
  // mediaTime must lie in [0, totalDuration).
  if (read.mediaTime < 0 || read.mediaTime >= totalDuration || sampleTable.empty()) return kTimeOutside;
  std::size_t index = 0;
  for (std::size_t i = 0; i < sampleTable.size(); ++i) {
    // Picks the last sample starting at or before mediaTime, where PositionAt requires a start
    // strictly before its target.
    if (sampleTable[i].startTime <= read.mediaTime) index = i;
  }
  const MusicSample& sample = sampleTable[index];
  // A negative maxSize counts as 0, so only an empty sample fits.
  if (sample.size > static_cast<std::uint32_t>(std::max(read.maxSize, 0))) return kTooLarge;
  BlockTable* table = OwnTable();
  if (table == nullptr) return kNoRecord;
  // The handle is sized before it is locked, and an error from SetSize is returned unchanged.
  table->SetSize(read.data, sample.size);
  if (const std::int32_t error = table->error(); error != 0) return error;
  table->Lock(read.data);
  void* address = table->Pointer(read.data);
  const bool ok = sample.size == 0 || (address != nullptr && SampleBytes(sample, address));
  // The handle stays locked only while the bytes are copied.
  table->Unlock(read.data);
  if (!ok) return kReadFailed;
  read.size = static_cast<std::int32_t>(sample.size);
  read.sampleTime = sample.startTime;
  read.sampleDuration = sample.duration;
  // Every sample uses description 1 and counts as one sync sample.
  read.descriptionIndex = 1;
  read.count = 1;
  read.sync = true;
  return 0;
}

std::int32_t MusicMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  // Only description 1 exists.
  if (index != 1) return kBadIndex;
  BlockTable* table = OwnTable();
  if (table == nullptr) return kNoRecord;
  table->SetSize(handle, kSampleDescriptionSize);
  if (const std::int32_t error = table->error(); error != 0) return error;
  table->Lock(handle);
  auto* address = static_cast<std::uint8_t*>(table->Pointer(handle));
  if (address != nullptr) {
    const std::uint32_t size = kSampleDescriptionSize;
    // The fields are copied in native byte order.
    std::memcpy(address, &size, 4);
    std::memcpy(address + 4, &descFormat, 4);
    std::memcpy(address + 8, &descReserved0, 4);
    std::memcpy(address + 12, &descReserved1, 2);
    std::memcpy(address + 14, &descDataRefIndex, 2);
    std::memcpy(address + 16, &descFlags, 4);
  }
  table->Unlock(handle);
  return address != nullptr ? 0 : kNoRecord;
}

}  // namespace cincore
