// Working out what an edit list shows of a media's samples before any row
// is copied: for each edit the stretch of samples it shows (from the sync
// sample before its first, so the first can be decoded) and the movie time
// it starts at.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/fixed_math.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_table.h"
#include "core/moviefile/time_factor.h"

namespace movielib::core::moviefile {

// What one edit (or the gap after the edits) shows: samples [from, last],
// those before `first` decoded but not shown; or, for a made row, one row
// of nothing at `start`.
struct EditPiece {
  std::int64_t start = 0;  // movie time
  bool madeRow = false;
  std::size_t from = 0, first = 0, last = 0;
  std::int32_t mediaTime = 0;
  std::int32_t factor = 0x10000;
};

struct EditPlan {
  std::vector<EditPiece> pieces;
  std::uint64_t rows = 0;  // of the mapped table, its end row included
};

// The 16.16 movie units per media unit of an edit; 0x10000 leaves times as
// they are.
inline std::int32_t EditFactor(const Edit& edit, std::int32_t mediaTimeScale, std::int32_t movieTimeScale) {
  return RatioOverProduct(movieTimeScale, mediaTimeScale, edit.rate);
}

// The last sample of (first, last] before the first that ends the edit,
// or `first`. Times only grow from sample to sample, so at a factor of 0
// or more the samples that end the edit are the last ones and a binary
// search finds where they start; at a negative factor, if the last sample
// ends the edit, every one before it does too.
template <class EndsEdit>
std::size_t LastNotEnding(std::size_t first, std::size_t last, std::int32_t factor, EndsEdit endsEdit) {
  if (last == first || !endsEdit(last)) return last;
  if (factor < 0) return first;
  std::size_t low = first + 1;  // the first that ends it lies in [low, last]
  std::size_t high = last;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (endsEdit(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low - 1;
}

// The pieces the edits show of `samples`, which answer size(), TimeOf(i),
// AtTime(t) (the last sample at or before t, 0 when none is) and
// SyncAtOrBefore(i) (the last sync sample at or before i, 0 when none is).
// -108 when the mapped table would be larger than kMaxSampleEntries. The
// rates must have been checked.
template <class Samples>
std::int16_t PlanEdits(const Samples& samples, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                       std::int32_t movieTimeScale, std::int32_t movieDuration, EditPlan* plan) {
  const std::size_t count = samples.size();
  EditPlan planned;
  auto room = [&planned](std::uint64_t more) {
    planned.rows += more;
    return planned.rows <= kMaxSampleEntries;
  };
  auto madeRow = [&planned](std::int64_t start) {
    EditPiece piece;
    piece.start = start;
    piece.madeRow = true;
    planned.pieces.push_back(piece);
  };
  std::int64_t start = 0;
  for (const Edit& edit : edits) {
    if (edit.mediaTime == -1) {
      if (!room(1)) return kNoMemory;
      madeRow(start);
      start += edit.duration;
      continue;
    }
    const std::int32_t factor = EditFactor(edit, mediaTimeScale, movieTimeScale);
    const std::int64_t editEnd = start + edit.duration;
    if (count == 0) {
      start = editEnd;
      continue;
    }
    const std::int32_t mediaPerMovie = ProductOverDivisor(movieTimeScale, mediaTimeScale, edit.rate);
    const std::int64_t length = TimesFactor(edit.duration, mediaPerMovie);
    const std::size_t first = samples.AtTime(edit.mediaTime);
    std::size_t last = std::max(first, samples.AtTime(std::int64_t{edit.mediaTime} + length));
    if (editEnd < movieDuration) {
      // Samples that would start at or after the edit's end are left out.
      auto endsEdit = [&](std::size_t i) {
        return start + TimesFactor(samples.TimeOf(i) - edit.mediaTime, factor) >= editEnd;
      };
      last = LastNotEnding(first, last, factor, endsEdit);
    }
    const std::size_t from = samples.SyncAtOrBefore(first);
    if (!room(last - from + 1)) return kNoMemory;
    planned.pieces.push_back({start, false, from, first, last, edit.mediaTime, factor});
    start = editEnd;
  }
  if (start + 1 < movieDuration) {
    if (!room(1)) return kNoMemory;
    madeRow(start);
  }
  if (!room(1)) return kNoMemory;  // the end row
  *plan = std::move(planned);
  return 0;
}

// The samples of a table's rows, as PlanEdits asks for them.
class RowSamples {
 public:
  explicit RowSamples(std::span<const SampleEntry> rows) : rows_(rows) {}
  std::size_t size() const { return rows_.size(); }
  std::int64_t TimeOf(std::size_t i) const { return rows_[i].time; }
  std::size_t SyncAtOrBefore(std::size_t i) const {
    while (i > 0 && (rows_[i].flags & kSampleSync) == 0) --i;
    return i;
  }
  std::size_t AtTime(std::int64_t time) const { return SampleAtTime(rows_, rows_.size(), time); }

 private:
  std::span<const SampleEntry> rows_;
};

}  // namespace movielib::core::moviefile
