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
constexpr std::uint32_t kSampleDescriptionSize = 20;

bool Before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

std::int64_t Fixed(std::int64_t value, std::int32_t factor) { return factor == 0x10000 ? value : value * factor >> 16; }

}  // namespace

MusicMedia::MusicMedia() : MediaRecord(MediaKind::kMusic) {}

MusicMedia::~MusicMedia() {
  if (ring == nullptr) return;
  if (OutputOpen()) {
    StopOutput();
    CloseOutput();
  }
  ReleaseMusicRing();
}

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
  if (rate > 0 && volume > 0 && !OutputOpen() && OpenOutput()) Generate();
}

std::int32_t MusicMedia::GetStatus() { return MusicOutput().available ? 0 : kNoMusicOutput; }

std::int32_t MusicMedia::Prepare(std::int32_t, std::int32_t) { return MusicOutput().available ? 0 : kNoMusicOutput; }

void MusicMedia::GoToTime(std::int32_t time) {
  if (!MusicOutput().available) return;
  if (OutputOpen()) StopOutput();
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
    if (newRate == rate) return;
    StopOutput();
  }
  rate = newRate;
  if (!Playable()) return;
  if (!OutputOpen() && !OpenOutput()) return;
  const std::uint32_t now = timeGetTime();
  if (Before(now, generatedClock)) generatedClock = now - 10;
  Generate();
}

void MusicMedia::SetVolume(std::int16_t newVolume) {
  if (!MusicOutput().available) return;
  const std::int16_t clamped = static_cast<std::int16_t>(std::clamp<std::int32_t>(newVolume, -256, 256));
  if (clamped <= 0) {
    if (volume > 0 && OutputOpen()) {
      StopOutput();
      CloseOutput();
    }
    volume = clamped;
    return;
  }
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
    std::lock_guard hold(ring->lock);
    ring->flag = 0;
    empty = ring->Empty();
  }
  if (empty) {
    ring->timerActive = false;
    RemoveRingTask(*ring);
  }
  const std::int64_t ahead = std::int64_t{GetMovieTimeNow(*movie)} + lookAhead;
  const auto limit = static_cast<std::int32_t>(std::min<std::int64_t>({playEnd, trackDuration, ahead}));
  if (limit <= generatedTime || limit - generatedTime < movieTimeScale / 2) return;
  GenerateUntil(MovieTimeToMs(*movie, limit));
  generatedTime = limit;
  pending.FlushInto(*ring, generatedClock);
  RegisterRingTask();
}

void MusicMedia::TakeEdit(std::uint32_t clock) {
  const std::int32_t movieTime = MsToMovieTime(*movie, clock);
  std::int32_t editRate = editInverseRate == 0x10000 ? 0x10000 : static_cast<std::int32_t>((std::int64_t{1} << 32) / editInverseRate);
  if (!editList.empty()) {
    const MusicEdit* chosen = &editList.front();
    for (const MusicEdit& edit : editList) {
      if (edit.movieStart <= movieTime) chosen = &edit;
    }
    editStart = chosen->movieStart;
    editDuration = chosen->duration;
    editMediaTime = chosen->mediaTime;
    editRate = chosen->rate;
    editInverseRate = static_cast<std::int32_t>((std::int64_t{1} << 32) / editRate);
  }
  std::int64_t ms = TimeDeltaToMsDelta(*movie, editDuration);
  if (editRate != 0x10000) ms = ms * editRate >> 16;
  editEndClock = MovieTimeToMs(*movie, editStart) + static_cast<std::uint32_t>(ms);
  editKnown = true;
}

std::uint32_t MusicMedia::MsOf(std::int64_t mediaDuration) const {
  const std::int64_t movieDuration = Fixed(Fixed(mediaDuration, timeRatio), editInverseRate);
  return static_cast<std::uint32_t>(
      std::max<std::int32_t>(TimeDeltaToMsDelta(*movie, static_cast<std::int32_t>(std::min<std::int64_t>(movieDuration, 0x7FFFFFFF))), 0));
}

bool MusicMedia::SampleBytes(const MusicSample& sample, void* destination) {
  if (sample.size == 0) return true;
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
  words.resize(sample.size / 4);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = platform::LoadBigEndianU32(&bytes[4 * i]);
  loadedSample = index;
  position = 0;
  return true;
}

bool MusicMedia::PositionAt(std::int32_t movieTime) {
  const std::int64_t t = (std::int64_t{movieTime} * mediaTimeScale + movieTimeScale / 2) / movieTimeScale;
  std::int32_t index = 0;
  for (std::size_t i = 0; i < sampleTable.size(); ++i) {
    if (sampleTable[i].startTime < t) index = static_cast<std::int32_t>(i);
  }
  if (!LoadSample(index)) return false;
  const std::int64_t target = t + (timeRatio == 0x10000 ? editMediaTime : Fixed(editMediaTime, timeRatio));
  std::int64_t reached = sampleTable[static_cast<std::size_t>(index)].startTime;
  std::size_t at = 0;
  std::size_t after = 0;  // the word after the last rest passed
  while (at < words.size() && reached != target) {
    const MusicEvent event = DecodeEvent(words, at);
    if (event.kind == EventKind::kRest) {
      if (reached + event.duration > target) break;
      reached += event.duration;
      after = at + 1;
    } else if (event.kind == EventKind::kMarker) {
      after = at + 1;
      break;
    }
    at += event.words;
  }
  position = at >= words.size() ? words.size() : after;
  consumed = static_cast<std::int32_t>(std::max<std::int64_t>(target - reached, 0));
  positioned = true;
  return true;
}

void MusicMedia::GenerateUntil(std::uint32_t until) {
  const std::uint32_t ranges = MusicOutput().channelRanges;
  std::uint32_t c = generatedClock;
  if (!positioned || lineEnd != c) lineKnown = false;
  while (Before(c, until)) {
    if (!editKnown || Before(editEndClock, c)) {
      TakeEdit(c);
      lineKnown = false;  // the edit's rate converts from here on
    }
    if (!positioned && !PositionAt(MsToMovieTime(*movie, c))) break;
    if (!lineKnown) {
      lineClock = c;
      lineMedia = 0;
      lineKnown = true;
    }
    if (position >= words.size() && !LoadSample(loadedSample + 1)) break;
    if (position >= words.size()) continue;  // an empty sample
    const MusicEvent event = DecodeEvent(words, position);
    position += event.words;
    switch (event.kind) {
      case EventKind::kRest: {
        const std::int64_t span = std::max<std::int64_t>(std::int64_t{event.duration} - consumed, 1);
        const std::uint32_t next = LineClockAfter(span);
        lineMedia += span;
        if (Before(c, next)) Insert(next, next | kStampBit);
        consumed = 0;
        c = next;
        break;
      }
      case EventKind::kNote:
      case EventKind::kExtendedNote: {
        if (event.duration <= static_cast<std::uint32_t>(consumed)) break;
        std::uint32_t end = LineClockAfter(std::int64_t{event.duration} - consumed);
        if (Before(editEndClock, end)) end = editEndClock;
        std::uint32_t pitch = event.pitch;
        std::uint32_t fraction = 0;
        if (event.kind == EventKind::kExtendedNote && pitch > 128) {
          fraction = pitch & 0xFF;
          pitch = (pitch >> 8) & 0x7F;
        }
        channels.Note(*this, ranges, parts[event.part], c, end, pitch, fraction, event.velocity);
        break;
      }
      case EventKind::kController:
      case EventKind::kExtendedController:
        channels.Controller(*this, ranges, parts[event.part], c, event.controller, event.value);
        break;
      case EventKind::kMarker:
        generatedClock = lineEnd = c;
        return;
      default:
        break;
    }
  }
  generatedClock = lineEnd = c;
}

// ---- Samples ---------------------------------------------------------------

std::int32_t MusicMedia::ReadSample(SampleRead& read) {
  if (read.mediaTime < 0 || read.mediaTime >= totalDuration || sampleTable.empty()) return kTimeOutside;
  std::size_t index = 0;
  for (std::size_t i = 0; i < sampleTable.size(); ++i) {
    if (sampleTable[i].startTime <= read.mediaTime) index = i;
  }
  const MusicSample& sample = sampleTable[index];
  if (sample.size > static_cast<std::uint32_t>(std::max(read.maxSize, 0))) return kTooLarge;
  BlockTable* table = OwnTable();
  if (table == nullptr) return kNoRecord;
  table->SetSize(read.data, sample.size);
  if (const std::int32_t error = table->error(); error != 0) return error;
  table->Lock(read.data);
  void* address = table->Pointer(read.data);
  const bool ok = sample.size == 0 || (address != nullptr && SampleBytes(sample, address));
  table->Unlock(read.data);
  if (!ok) return kReadFailed;
  read.size = static_cast<std::int32_t>(sample.size);
  read.sampleTime = sample.startTime;
  read.sampleDuration = sample.duration;
  read.descriptionIndex = 1;
  read.count = 1;
  read.sync = true;
  return 0;
}

std::int32_t MusicMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  if (index != 1) return kBadIndex;
  BlockTable* table = OwnTable();
  if (table == nullptr) return kNoRecord;
  table->SetSize(handle, kSampleDescriptionSize);
  if (const std::int32_t error = table->error(); error != 0) return error;
  table->Lock(handle);
  auto* address = static_cast<std::uint8_t*>(table->Pointer(handle));
  if (address != nullptr) {
    const std::uint32_t size = kSampleDescriptionSize;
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
