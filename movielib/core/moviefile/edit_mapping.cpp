/*
 * Rewrites a sample table from media time into movie time through a track's edit list.
 * MapSamplesThroughEdits refuses zero time scales and rates through CheckEditRates. When one edit
 * covers the whole movie from media time 0, it rescales the times in place. Otherwise PlanEdits
 * works out the pieces, the planned row count is reserved, and WriteMappedRows appends each
 * piece's rows and a closing end row. The table's own end row is kept out of the samples given to
 * planning and writing. The table is replaced only after planning succeeds, so a refusal or an
 * oversized plan leaves it as it was.
 */
#include "core/moviefile/edit_mapping.h"

#include <algorithm>

#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/time_factor.h"

namespace movielib::core::moviefile {
namespace {

// 1.0 in 16.16, the factor at which WriteShownRows adds an offset instead of multiplying.
constexpr std::int32_t kUnitFactor = 0x10000;

// A row whose description index is 0 adds 0 to the largest size, so it never raises the maximum
// the writers return.
std::uint32_t DescribedSize(const SampleEntry& row) { return row.descriptionIndex != 0 ? row.size : 0; }

// Rows [first + 1, last] at start + (their media time - the edit's) x factor.
std::uint32_t WriteShownRows(std::span<const SampleEntry> samples, const EditPiece& piece,
                             SampleRows& mapped) {
  std::uint32_t largest = 0;
  if (piece.factor == kUnitFactor) {
    // At the unit factor a time only moves: no product per row.
    const std::int64_t shift = piece.start - piece.mediaTime;
    // Starts after `first`, which WriteMappedRows has already placed at the edit's start; `last`
    // is inclusive. Example: edit at start 0 from media time 150 gives shift -150, so samples at
    // 200 and 300 land at 50 and 150.
    for (std::size_t i = piece.first + 1; i <= piece.last; ++i) {
      SampleEntry row = samples[i];
      row.time = ToTime(shift + row.time);
      largest = std::max(largest, DescribedSize(row));
      mapped.push_back(row);
    }
    return largest;
  }
  // The difference is taken in 64 bits before scaling so that subtracting the edit's media time
  // cannot overflow a 32-bit time.
  for (std::size_t i = piece.first + 1; i <= piece.last; ++i) {
    SampleEntry row = samples[i];
    row.time = ToTime(piece.start + TimesFactor(std::int64_t{row.time} - piece.mediaTime, piece.factor));
    largest = std::max(largest, DescribedSize(row));
    mapped.push_back(row);
  }
  return largest;
}

}  // namespace

std::int16_t CheckEditRates(std::span<const Edit> edits, std::int32_t mediaTimeScale, std::int32_t movieTimeScale) {
  // Checked before anything divides by a scale or a rate.
  if (mediaTimeScale == 0 || movieTimeScale == 0) return kNotAMovie;
  for (const Edit& edit : edits)
    if (edit.mediaTime != -1 && edit.rate == 0) return kNotAMovie;
  return 0;
}

bool IsWholeMovieEdit(std::span<const Edit> edits, std::int32_t movieDuration) {
  // The duration must equal the movie's exactly; any shorter edit needs a plan and a trailing gap
  // row.
  return edits.size() == 1 && edits[0].mediaTime == 0 && edits[0].duration == movieDuration;
}

std::uint32_t WriteMappedRows(std::span<const SampleEntry> samples, const EditPlan& plan, std::int32_t movieDuration,
                              SampleRows& mapped) {
  std::uint32_t largest = 0;
  for (const EditPiece& piece : plan.pieces) {
    const std::int32_t startTime = ToTime(piece.start);
    // Empty edits and the gap after the last edit become one not-shown row at their start, with
    // nothing else written for them.
    if (piece.madeRow) {
      mapped.push_back({startTime, 0, kSampleNotShown, 0, 0});
      continue;
    }
    // Rows from the sync sample before the edit's first are decoded, not shown.
    for (std::size_t i = piece.from; i < piece.first; ++i) {
      SampleEntry row = samples[i];
      row.time = startTime;
      row.flags = static_cast<std::uint16_t>(row.flags | kSampleNotShown);
      largest = std::max(largest, DescribedSize(row));
      mapped.push_back(row);
    }
    // The first shown sample is moved to the edit's start even when its media time lies before the
    // edit's, which trims its front.
    SampleEntry first = samples[piece.first];
    first.time = startTime;
    largest = std::max(largest, DescribedSize(first));
    mapped.push_back(first);
    largest = std::max(largest, WriteShownRows(samples, piece, mapped));
  }
  // Every mapped table closes with this end row at the movie's duration.
  mapped.push_back({movieDuration, 0, kSampleEnd, 0, 0});
  return largest;
}

std::int16_t MapSamplesThroughEdits(SampleTable& table, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                                    std::int32_t movieTimeScale, std::int32_t movieDuration) {
  // A table needs at least its end row; with none there are no samples to map.
  if (table.entries.empty()) return kNotAMovie;
  if (const std::int16_t refused = CheckEditRates(edits, mediaTimeScale, movieTimeScale); refused != 0) return refused;

  SampleRows& rows = table.entries;
  if (IsWholeMovieEdit(edits, movieDuration)) {
    // The fast path rescales every row, the end row included, and keeps the rows in their order.
    const std::int32_t factor = EditFactor(edits[0], mediaTimeScale, movieTimeScale);
    for (SampleEntry& row : rows) row.time = MovieTimeOf(row.time, factor);
    return 0;
  }
  // Drops the end row; the table is non-empty here, so size() - 1 cannot wrap.
  const std::span<const SampleEntry> samples(rows.data(), rows.size() - 1);
  EditPlan plan;
  if (const std::int16_t error = PlanEdits(RowSamples(samples), edits, mediaTimeScale, movieTimeScale, movieDuration, &plan);
      error != 0) {
    return error;
  }
  SampleRows mapped;
  // plan.rows already counts the end row, so the appends below need no further growth.
  mapped.reserve(plan.rows);
  WriteMappedRows(samples, plan, movieDuration, mapped);
  // Only now is the old table given up; both earlier returns leave it untouched.
  rows = std::move(mapped);
  return 0;
}

}  // namespace movielib::core::moviefile
