// The video medium's frames by time: stepping by frames and key frames,
// counting and numbering them, and what the API reads of its samples.
#include <algorithm>
#include <cstring>

#include "block_table.h"
#include "client_records.h"
#include "core/math/byte_swap.h"
#include "core/math/fixed_math.h"
#include "media/displayable_samples.h"
#include "media/key_samples.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "time/sample_index.h"
#include "video/video_media.h"

namespace cincore {
namespace {

namespace img = movielib::imaging;

// Rows are numbered from 1, so row i is element i - 1; callers keep i within 1..EntryCount().
const SampleEntry& Entry(const VideoMedia& media, std::int32_t i) {
  return media.samples[static_cast<std::size_t>(i - 1)];
}
// A row counts as a frame unless its flags carry kSampleNotDisplayable.
bool Displayable(const VideoMedia& media, std::int32_t i) {
  return (Entry(media, i).flags & kSampleNotDisplayable) == 0;
}
// The samples, without the end row.
std::int32_t SampleCount(const VideoMedia& media) { return std::max(media.EntryCount() - 1, 0); }
// Searches from the table's start with no hint and no search window; the result is a 1-based row,
// and callers treat values below 1 as no sample.
std::int32_t EntryAt(const VideoMedia& media, std::int32_t t) { return SampleIndexAtTime(media.samples, 0, 0, t); }

// Callers pass both ends as 1-based sample rows, for example (1, i) for a frame number.
std::int32_t CountDisplayable(const VideoMedia& media, std::int32_t a, std::int32_t b) {
  return CountDisplayableRows(media.samples, media.frameSummaries, a, b);
}

// The session of the entry at t, prepared for a plain buffer; null for
// none.
img::DecompressionSession* PlainSessionAt(VideoMedia& media, std::int32_t t) {
  // The row must be a real sample and not the end row; its description index is 1-based into
  // sessions, and 0 means the sample has no description.
  const std::int32_t i = EntryAt(media, t);
  if (i < 1 || i > SampleCount(media)) return nullptr;
  const std::uint16_t index = Entry(media, i).descriptionIndex;
  if (index == 0 || index > media.sessions.size()) return nullptr;
  img::DecompressionSession* session = media.sessions[index - 1].get();
  // Clearing sessionMode for the session that draws makes the next draw prepare it again, because
  // the preparation below changes its output setup.
  if (media.currentSession == session) media.sessionMode = 0;
  if (img::PrepareDecompressionSession(session, true, img::kScaleSame, true, true) != 0) return nullptr;
  return session;
}

}  // namespace

// Only bit 0 of the mask is honoured: mask 1 with value 1 sets keyFramesOnly, mask 1 with value 0
// clears it, and mask 0 leaves it alone.
void VideoMedia::SetPlayFlags(std::uint32_t value, std::uint32_t mask) {
  if ((mask & 0x1) != 0) keyFramesOnly = (value & 0x1) != 0;
}

std::int64_t VideoMedia::DataOffsetAt(std::int32_t movieTime) {
  const std::int32_t count = SampleCount(*this);
  // An empty table, or a time at or past the end row's time, answers -1, as does a row without a
  // description.
  if (count == 0 || movieTime >= samples.back().time) return -1;
  const std::int32_t i = EntryAt(*this, movieTime);
  if (i < 1 || Entry(*this, i).descriptionIndex == 0) return -1;
  return Entry(*this, i).offset;
}

std::int32_t VideoMedia::GetDataSize(std::int32_t start, std::int32_t end) {
  return SampleBytesInRange(samples, start, end);
}

std::int32_t VideoMedia::ReadSample(SampleRead& read) {
  // The table is in movie time; the caller's times are the medium's own
  // (an AVI table, without a time scale of its own, is in movie time).
  const bool ownScale = mediaTimeScale > 0 && movie != nullptr && movie->timeScale > 0;
  // The time is converted to movie time for the search; for example, with media scale 600 and
  // movie scale 1000, media time 300 becomes 500.
  const std::int32_t t =
      ownScale ? movielib::core::RoundedMulDiv(read.mediaTime, movie->timeScale, mediaTimeScale) : read.mediaTime;
  // Converts the row times back so the caller sees its own scale.
  auto toMedia = [&](std::int32_t movieTime) {
    return ownScale ? movielib::core::RoundedMulDiv(movieTime, mediaTimeScale, movie->timeScale) : movieTime;
  };
  const std::int32_t count = SampleCount(*this);
  // The overflow sentinel from the conversion is rejected together with negative times and times
  // at or past the end row.
  if (count == 0 || t == movielib::core::kMulDivOverflow || t < 0 || t >= samples.back().time)
    return kCoreErrTimeOutside;
  const std::int32_t i = EntryAt(*this, t);
  if (i < 1 || i > count) return kCoreErrTimeOutside;
  const SampleEntry& entry = Entry(*this, i);
  // The caller's handle lives in the calling client's block table; without one the call fails as
  // not a client.
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return kCoreErrNotClient;
  // A row without a description still yields one zero byte, and maxSize limits only real samples.
  const std::uint32_t size = entry.descriptionIndex != 0 ? entry.size : 1;
  if (entry.descriptionIndex != 0 && size > static_cast<std::uint32_t>(read.maxSize)) return kCoreErrSampleTooLarge;
  table->ClearError();
  table->SetSize(read.data, size);
  // A failed resize shows either as a table error or as a size that differs from the one asked
  // for.
  if (table->error() != 0 || table->Size(read.data) != size) return kCoreErrNoMemory;
  table->Lock(read.data);
  auto* bytes = static_cast<std::uint8_t*>(table->Pointer(read.data));
  bool ok = bytes != nullptr;
  if (ok && entry.descriptionIndex != 0) {
    ok = LoadSampleData(*this, entry.offset, entry.size);
    if (ok) std::memcpy(bytes, sampleBuffer.data(), size);
  } else if (ok) {
    bytes[0] = 0;
  }
  // Unlocked before the read result is checked, so a failed load never leaves the handle locked.
  table->Unlock(read.data);
  if (!ok) return kCoreErrSampleRead;
  read.size = static_cast<std::int32_t>(size);
  read.sampleTime = toMedia(entry.time);
  // Row i + 1 exists because i is at most count and the end row follows; for example, rows at
  // movie times 100 and 200 with scales 1000 and 600 give a time of 60 and a duration of 60.
  read.sampleDuration = toMedia(Entry(*this, i + 1).time) - read.sampleTime;
  read.descriptionIndex = entry.descriptionIndex;
  read.count = 1;
  read.sync = (entry.flags & kSampleSync) != 0;
  return 0;
}

std::int32_t VideoMedia::GetSampleDescription(std::int32_t index, BlockHandle handle) {
  // The index is 1-based into sessions, matching the sample rows' description indices.
  if (index < 1 || static_cast<std::size_t>(index) > sessions.size()) return kCoreErrDescriptionIndex;
  const img::DecompressionSession& session = *sessions[static_cast<std::size_t>(index - 1)];
  BlockTable* table = OwnBlockTable(GetClientRecord());
  if (table == nullptr) return kCoreErrNotClient;
  table->ClearError();
  table->SetSize(handle, CIN_NATIVE_DESCRIPTION_BYTES);
  if (table->Size(handle) != CIN_NATIVE_DESCRIPTION_BYTES) return kCoreErrNoMemory;
  table->Lock(handle);
  void* bytes = table->Pointer(handle);
  if (bytes != nullptr) {
    // The session's description is copied, so zeroing dataSize and clutId leaves the session's own
    // copy untouched.
    CinImageDescription native = session.native;
    native.size = CIN_NATIVE_DESCRIPTION_BYTES;
    native.dataSize = 0;
    native.clutId = 0;
    std::memcpy(bytes, &native, CIN_NATIVE_DESCRIPTION_BYTES);
  }
  table->Unlock(handle);
  // When the handle yields no pointer, the handle is still unlocked and the call reports no
  // memory.
  return bytes != nullptr ? 0 : kCoreErrNoMemory;
}

std::int32_t VideoMediaStepSamples(const VideoMedia& media, std::int32_t t, std::int32_t n) {
  const std::int32_t count = SampleCount(media);
  if (count == 0) return t;
  // The start row is clamped to the samples, so a time past the end starts from the last sample.
  std::int32_t i = std::clamp(EntryAt(media, t), 1, count);
  const bool atEnd = media.movie != nullptr && t >= media.movie->duration;
  // At the movie's end, n = -1 becomes 0 and answers the last sample's time.
  if (n < 0 && atEnd) ++n;  // from the end, the last frame is one step back
  // Rows that are not displayable are passed without being counted; for example, with row 3
  // hidden, one step from row 2 lands on row 4. Stepping stops at row 1 or at the last sample even
  // if steps remain.
  for (; n > 0 && i < count;) {
    ++i;
    if (Displayable(media, i)) --n;
  }
  for (; n < 0 && i > 1;) {
    --i;
    if (Displayable(media, i)) ++n;
  }
  return Entry(media, i).time;
}

std::int32_t VideoMediaStepKeyFrames(const VideoMedia& media, std::int32_t t, std::int32_t n) {
  return StepKeySamples(media.Table(), t, n);
}

std::int32_t VideoMediaCountFrames(VideoMedia& media, std::int32_t start, std::int32_t duration) {
  // A start of -1 asks for the medium's total frame count.
  if (start == -1) return static_cast<std::int32_t>(media.frameCount);
  MovieRecord& movie = *media.movie;
  // Errors are recorded on the movie and the call answers -1.
  if (start < 0 || start > movie.duration) return RecordMovieError(movie, kCoreErrTimeOutside), -1;
  // The sum is taken in 64 bits so that start + duration cannot overflow.
  if (duration < 0 || duration > movie.duration || std::int64_t{start} + duration > movie.duration)
    return RecordMovieError(movie, kCoreErrBadDuration), -1;
  std::int32_t end = start + duration;
  // A zero duration inside the movie counts nothing; at the movie's end it falls through to count
  // the last sample.
  if (duration == 0 && end < movie.duration) return 0;
  // The range end is exclusive inside the movie: start 0 with duration 100 in a 300-long movie
  // searches up to time 99.
  if (end < movie.duration) end -= 1;
  // A range counts the frames that start in it; the end row is no frame.
  // The movie's end lies in the last sample, as the sample search answers,
  // so a range that starts at the movie's end counts that last sample.
  const std::int32_t count = SampleCount(media);
  std::int32_t first = 1;
  while (first <= count && Entry(media, first).time < start) ++first;
  // At the movie's end, first would point at the end row, so it is pulled back to the last sample.
  if (start == movie.duration) first = std::min(first, count);
  const std::int32_t last = std::min(EntryAt(media, end), count);
  if (first > last) return 0;
  // When every sample is a frame, the count is the span of rows; for example, rows 3..7 give 5.
  if (media.frameCount == static_cast<std::uint32_t>(count)) return last - first + 1;
  return CountDisplayable(media, first, last);
}

std::int32_t VideoMediaGetFrameNumber(const VideoMedia& media, std::int32_t t) {
  const std::int32_t count = SampleCount(media);
  // Times past the last sample are numbered as the last sample.
  const std::int32_t i = std::min(EntryAt(media, t), count);
  if (i < 1) return 0;
  if (media.frameCount == static_cast<std::uint32_t>(count)) return i;
  return CountDisplayable(media, 1, i);
}

std::int32_t VideoMediaGetFrameSize(VideoMedia& media, std::int32_t t) {
  img::DecompressionSession* session = PlainSessionAt(media, t);
  if (session == nullptr || session->outputMode != img::kOutputPlain) return -1;
  // Only a session prepared for plain output has a buffer size here, and the size is capped at
  // INT32_MAX.
  return static_cast<std::int32_t>(std::min<std::size_t>(session->plainBufferSize, INT32_MAX));
}

std::int32_t VideoMediaGetFrameDepth(VideoMedia& media, std::int32_t t) {
  img::DecompressionSession* session = PlainSessionAt(media, t);
  if (session == nullptr || session->outputMode != img::kOutputPlain) return -1;
  return img::SessionImageDepth(session);
}

// Answers 1 on success and 0 on failure; a missing description and read failures also set status,
// but a decoder failure does not.
std::int32_t VideoMediaDecodeFrame(VideoMedia& media, std::int32_t t, std::uint8_t* buffer) {
  img::DecompressionSession* session = PlainSessionAt(media, t);
  const std::int32_t i = EntryAt(media, t);
  if (session == nullptr) {
    media.status = kCoreErrNoDescription;
    return 0;
  }
  // Decoding starts at the sync sample before i so that each later frame builds on the one before
  // it; rows without a description are skipped.
  for (std::int32_t j = FindPreviousSyncSample(media, i, 1); j <= i; ++j) {
    const SampleEntry& entry = Entry(media, j);
    if (entry.descriptionIndex == 0) continue;
    if (!LoadSampleData(media, entry.offset, entry.size)) {
      media.status = kCoreErrSampleRead;
      return 0;
    }
    if (img::DecompressFrameToBuffer(session, media.sampleBuffer.data(), entry.size, buffer) != 0) return 0;
  }
  // 16-bit images are byte-swapped in place, one 16-bit value for every two bytes of the
  // decompressor's buffer.
  if (img::SessionImageDepth(session) == 16) {
    const std::int64_t size = img::GetDecompressorBufferSize(session);
    movielib::core::Flip16Many(buffer, static_cast<std::int32_t>(size / 2));
  }
  return 1;
}

std::uint8_t* VideoMediaGetDescriptionAtTime(VideoMedia& media, std::int32_t t) {
  const std::int32_t i = EntryAt(media, t);
  // Answers null under the same conditions as PlainSessionAt, without preparing the session.
  if (i < 1 || i > SampleCount(media)) return nullptr;
  const std::uint16_t index = Entry(media, i).descriptionIndex;
  if (index == 0 || index > media.sessions.size()) return nullptr;
  return img::GetSessionImageDescription(media.sessions[index - 1].get());
}

}  // namespace cincore
