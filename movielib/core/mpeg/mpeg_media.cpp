// The MPEG medium's operations that the movie-level routines call: each
// keeps the medium's own state and passes it to the decoder of the segment
// in force.
#include "mpeg/mpeg_media.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "block_table.h"
#include "client_records.h"
#include "memory_exports.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "mpeg/mpeg_decoder_client.h"
#include "mpeg/mpeg_streams.h"
#include "time/movie_clock.h"

namespace cincore {
namespace {

// Setting this bit in a play-flags value turns decoderFlag off, and clearing it turns decoderFlag
// on.
constexpr std::uint32_t kPlayFlagNoDecoderFlag = 0x800;
// Segment stream offsets count in 1/600 s, and decoder positions count at 90 kHz.
constexpr std::int32_t kStreamScale = 600;
constexpr std::int64_t kClockHz = 90000;

// value x to / from, truncated toward zero (as time records are rescaled).
std::int64_t Rescale(std::int64_t value, std::int64_t from, std::int64_t to) {
  // A zero or negative `from` gives 0, so an unset scale cannot divide by zero. For example,
  // Rescale(300, 600, 90000) gives 45000.
  return from > 0 ? value * to / from : 0;
}

}  // namespace

StreamRecordBlock::StreamRecordBlock()
    : record_(static_cast<CinMpegStreamRecord*>(GetMemory(sizeof(CinMpegStreamRecord)))) {}

StreamRecordBlock::~StreamRecordBlock() {
  // record_ is null if GetMemory failed. The record's own contents are released before the block
  // that holds them.
  if (record_ == nullptr) return;
  FreeMPEGStreamRecord(record_);
  FreeMemory(record_);
}

std::int32_t MpegMedia::SegmentAt(std::int32_t t) const {
  if (segments.empty()) return -1;
  // The last entry that starts at or before t.
  auto after = std::upper_bound(segments.begin(), segments.end(), t,
                                [](std::int32_t time, const MpegSegment& s) { return time < s.startTime; });
  // A time before the first segment's start still maps to segment 0. With starts {0, 600, 1200}, t
  // = 700 finds the entry at 1200 and returns 1, and t = -5 returns 0.
  if (after == segments.begin()) return 0;
  return static_cast<std::int32_t>(after - segments.begin()) - 1;
}

std::uint64_t MpegMedia::StreamPosition(const MpegSegment& s, std::int32_t t) const {
  // Without a movie, t is taken to be in 1/600 s already.
  const std::int32_t movieScale = movie != nullptr ? movie->timeScale : kStreamScale;
  // With movie scale 600, start 600, offset 300 and t 900: 300 + 300 = 600, which becomes 54000 at
  // 90 kHz. A negative result is clamped to 0.
  const std::int64_t inStream = Rescale(std::int64_t{t} - s.startTime, movieScale, kStreamScale) + s.streamOffset;
  return static_cast<std::uint64_t>(std::max<std::int64_t>(Rescale(inStream, kStreamScale, kClockHz), 0));
}

void MpegMedia::SetActive(bool on) {
  active = on;
  // The decoder plays only while the medium is both enabled and active.
  if (const MpegSegment* s = Current(); s != nullptr && s->stream != nullptr)
    mpeg_decoder::SetActive(s->stream->decoder, enabled && active);
}

void MpegMedia::WindowChanged() {
  if (movie == nullptr) return;
  // Every stream's decoder gets the window, not just the decoder of the segment in force.
  for (const auto& stream : streams)
    mpeg_decoder::SetWindow(stream->get()->decoder, movie->window, movie->backgroundBrush.get());
}

void MpegMedia::SetPlayFlags(std::uint32_t value, std::uint32_t mask) {
  // A mask without the bit leaves decoderFlag and the decoder untouched.
  if ((mask & kPlayFlagNoDecoderFlag) == 0) return;
  decoderFlag = (value & kPlayFlagNoDecoderFlag) == 0 ? 1 : 0;
  const MpegSegment* s = Current();
  if (s == nullptr || s->stream == nullptr) return;
  mpeg_decoder::SetFlag(s->stream->decoder, decoderFlag);
  // Turning the flag on re-seeks the decoder to the movie's current time.
  if (decoderFlag == 1 && movie != nullptr) GoToTime(GetMovieTimeNow(*movie));
}

void MpegMedia::SetRate(std::int32_t r) {
  rate = r;
  if (const MpegSegment* s = Current(); s != nullptr && s->stream != nullptr)
    mpeg_decoder::SetRate(s->stream->decoder, rate);
}

void MpegMedia::GoToTime(std::int32_t t) {
  const std::int32_t at = SegmentAt(t);
  // Only times inside the segment in force are sent, and a time in any other segment is ignored
  // here.
  if (at < 0 || at != currentSegment) return;
  const MpegSegment& s = segments[static_cast<std::size_t>(at)];
  if (s.stream != nullptr) mpeg_decoder::GoToTime(s.stream->decoder, StreamPosition(s, t));
}

void MpegMedia::SetVolume(std::int16_t v) {
  volume = std::clamp<std::int16_t>(v, -256, 256);
  if (const MpegSegment* s = Current(); s != nullptr && s->stream != nullptr)
    mpeg_decoder::SetVolume(s->stream->decoder, volume);
}

std::int32_t MpegMedia::GetTimeScale() {
  return timeScale;
}

std::int32_t MpegMedia::GetDataSize(std::int32_t start, std::int32_t end) {
  end = std::min(end, duration);
  for (const auto& stream : streams) stream->get()->sizeMark = 0;
  std::int64_t total = 0;
  for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
    const MpegSegment& s = segments[i];
    // A segment spans from its start to the next entry's start, which is why the final entry is
    // never counted. It counts when that span overlaps [max(start, 0), end).
    if (s.stream == nullptr || s.startTime >= end || segments[i + 1].startTime <= std::max(start, 0)) continue;
    // sizeMark was cleared above, so a stream shared by several segments adds its size once.
    if (s.stream->sizeMark != 0) continue;  // each stream counts once
    s.stream->sizeMark = 1;
    total += s.stream->size;
  }
  // The total is capped at INT32_MAX.
  return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t MpegMedia::ReadSample(SampleRead&) {
  // Reading samples always fails, and the error is also recorded on the movie.
  if (movie != nullptr) RecordMovieError(*movie, kCoreErrNoMemory);
  return kCoreErrNoMemory;
}

std::int32_t MpegMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  const auto fail = [&](std::int32_t error) {
    if (movie != nullptr) RecordMovieError(*movie, error);
    return error;
  };
  // Only description index 1 exists.
  if (index != 1) return fail(kCoreErrDescriptionIndex);
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return fail(kCoreErrNotClient);
  constexpr std::uint32_t kBytes = 16;
  table->ClearError();
  table->SetSize(handle, kBytes);
  // The size is read back because SetSize reports failure only through the table's error, which
  // was cleared just before.
  if (table->Size(handle) != kBytes) return fail(kCoreErrNoMemory);
  table->Lock(handle);
  auto* bytes = static_cast<std::uint8_t*>(table->Pointer(handle));
  if (bytes != nullptr) {
    // Native order, like every description the library hands out.
    const std::uint32_t size = kBytes;
    // Layout: the size at byte 0, the format at byte 4, the reference index at byte 14, and zeros
    // elsewhere.
    const std::uint32_t format = CIN_FOUR_CC('m', 'p', 'e', 'g');
    const std::uint16_t reference = 1;
    std::memset(bytes, 0, kBytes);
    std::memcpy(bytes, &size, 4);
    std::memcpy(bytes + 4, &format, 4);
    std::memcpy(bytes + 14, &reference, 2);
  }
  table->Unlock(handle);
  // The handle is unlocked even when no pointer came back, and that case reports no memory.
  return bytes != nullptr ? 0 : fail(kCoreErrNoMemory);
}

}  // namespace cincore
