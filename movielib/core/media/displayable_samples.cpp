/*
 * Answers frame questions about a sample table that ends with an extra end row. It steps a time
 * over displayable samples, finds a time's frame number, and counts the displayable frames or
 * sample bytes in a time range. Samples count from 1, sample i sitting in row i - 1, and a sample
 * is displayable while its not-displayable flag is clear. Range counts go through
 * CountDisplayableRows, which adds one summary byte in place of each aligned whole group of 128
 * rows.
 */
#include "media/displayable_samples.h"

#include <algorithm>

#include "cincore/movie_calls.h"
#include "movie/movie_record.h"
#include "movie/validation.h"
#include "time/sample_index.h"

namespace cincore {
namespace {

// The last row is the end row, not a sample, so a table of one row or none holds no samples.
std::int32_t SampleCount(const DisplayableSamples& media) {
  return std::max(static_cast<std::int32_t>(media.rows.size()) - 1, 0);
}

std::int32_t SampleAt(const DisplayableSamples& media, std::int32_t t) {
  return SampleIndexAtTime(media.rows, 0, 0, t);
}

bool Displayable(const DisplayableSamples& media, std::int32_t i) {
  return (media.rows[static_cast<std::size_t>(i - 1)].flags & kSampleNotDisplayable) == 0;
}

std::int32_t CountDisplayable(const DisplayableSamples& media, std::int32_t a, std::int32_t b) {
  return CountDisplayableRows(media.rows, media.frameSummary, a, b);
}

}  // namespace

std::int32_t CountDisplayableRows(std::span<const SampleEntry> rows, std::span<const std::uint8_t> summary,
                                  std::int32_t a, std::int32_t b) {
  const auto last = static_cast<std::int32_t>(rows.size());
  std::int32_t count = 0;
  for (std::int32_t i = std::max(a, 1); i <= b && i <= last;) {
    const std::size_t group = static_cast<std::size_t>(i - 1) / 128;
    // A summary byte stands for the 128 rows from i only when i starts a group, the group lies
    // wholly within b, and the summary reaches it. For a = 1, b = 300 it takes two summary bytes,
    // then counts rows 257 to 300 one by one.
    if ((i - 1) % 128 == 0 && i + 127 <= b && group < summary.size()) {
      count += summary[group];
      i += 128;
      continue;
    }
    if ((rows[static_cast<std::size_t>(i - 1)].flags & kSampleNotDisplayable) == 0) ++count;
    ++i;
  }
  return count;
}

std::int32_t StepDisplayableSamples(const DisplayableSamples& media, std::int32_t t, std::int32_t n) {
  const std::int32_t count = SampleCount(media);
  if (count == 0) return t;
  std::int32_t s = SampleAt(media, t);
  // At or past the movie's duration, one backward step counts as already taken, so n = -1 there
  // answers the clamped sample's own time.
  if (n < 0 && media.movie != nullptr && t >= media.movie->duration) ++n;
  s = std::clamp(s, 1, count);
  if (n < 0) {
    for (std::int32_t j = s - 1; j >= 1 && n < 0; --j) {
      if (Displayable(media, j)) {
        ++n;
        s = j;
      }
    }
    if (n < 0) s = 1;
  } else if (n > 0) {
    std::int32_t j = s;
    while (n > 0) {
      ++j;
      if (j > count) {
        j = count + 1;  // past the last sample: the end row
        break;
      }
      // The last sample counts as a step even when it is not displayable. Going beyond it answers
      // the end row's time.
      if (Displayable(media, j) || j == count) --n;
    }
    s = j;
  }
  return media.rows[static_cast<std::size_t>(s - 1)].time;
}

std::int32_t DisplayableFrameNumber(const DisplayableSamples& media, std::int32_t t) {
  const std::int32_t count = SampleCount(media);
  const std::int32_t s = std::min(SampleAt(media, t), count);
  if (s < 1) return 0;
  // With every sample displayable, the sample number is the frame number.
  if (media.displayableCount == static_cast<std::uint32_t>(count)) return s;
  return CountDisplayable(media, 1, s);
}

std::int32_t CountDisplayableFrames(const DisplayableSamples& media, std::int32_t start, std::int32_t duration) {
  if (start == -1) return static_cast<std::int32_t>(media.displayableCount);
  MovieRecord& movie = *media.movie;
  if (start < 0 || start > movie.duration) return RecordMovieError(movie, kCoreErrTimeOutside), -1;
  // The sum is taken in 64 bits, so a large pair cannot wrap past the check.
  if (duration < 0 || duration > movie.duration || std::int64_t{start} + duration > movie.duration)
    return RecordMovieError(movie, kCoreErrBadDuration), -1;
  std::int32_t end = start + duration;
  if (duration == 0 && end < movie.duration) return 0;
  // Short of the movie's end, end steps back one time unit, so the last sample is looked up just
  // before start + duration, not at it.
  if (end < movie.duration) end -= 1;
  const std::int32_t count = SampleCount(media);
  std::int32_t first = 1;
  while (first <= count && media.rows[static_cast<std::size_t>(first - 1)].time < start) ++first;
  const std::int32_t last = std::min(SampleAt(media, end), count);
  if (first > last) return 0;
  return CountDisplayable(media, first, last);
}

std::int32_t SampleBytesInRange(std::span<const SampleEntry> rows, std::int32_t start, std::int32_t end) {
  const std::int32_t count = std::max(static_cast<std::int32_t>(rows.size()) - 1, 0);
  std::int32_t first = 1;
  while (first <= count && rows[static_cast<std::size_t>(first - 1)].time < start) ++first;
  const std::int32_t last = std::min(SampleIndexAtTime(rows, 0, 0, end), count);
  std::int64_t bytes = 0;
  for (std::int32_t i = first; i <= last; ++i) bytes += rows[static_cast<std::size_t>(i - 1)].size;
  // Summed in 64 bits and capped at INT32_MAX, so the 32-bit answer cannot wrap.
  return static_cast<std::int32_t>(std::min<std::int64_t>(bytes, INT32_MAX));
}

}  // namespace cincore
