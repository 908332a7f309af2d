#include "core/moviefile/edit_mapping.h"

#include <algorithm>

#include "core/math/fixed_math.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/time_factor.h"

namespace movielib::core::moviefile {
namespace {

constexpr std::int32_t kUnitFactor = 0x10000;

std::uint32_t DescribedSize(const SampleEntry& row) { return row.descriptionIndex != 0 ? row.size : 0; }

// Rows [first + 1, last] at start + (their media time - the edit's) x factor.
std::uint32_t WriteShownRows(std::span<const SampleEntry> samples, const EditPiece& piece,
                             std::vector<SampleEntry>& mapped) {
  std::uint32_t largest = 0;
  if (piece.factor == kUnitFactor) {
    // At the unit factor a time only moves: no product per row.
    const std::int64_t shift = piece.start - piece.mediaTime;
    for (std::size_t i = piece.first + 1; i <= piece.last; ++i) {
      SampleEntry row = samples[i];
      row.time = ToTime(shift + row.time);
      largest = std::max(largest, DescribedSize(row));
      mapped.push_back(row);
    }
    return largest;
  }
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
  if (mediaTimeScale == 0 || movieTimeScale == 0) return kNotAMovie;
  for (const Edit& edit : edits)
    if (edit.mediaTime != -1 && edit.rate == 0) return kNotAMovie;
  return 0;
}

bool IsWholeMovieEdit(std::span<const Edit> edits, std::int32_t movieDuration) {
  return edits.size() == 1 && edits[0].mediaTime == 0 && edits[0].duration == movieDuration;
}

std::int32_t EditFactor(const Edit& edit, std::int32_t mediaTimeScale, std::int32_t movieTimeScale) {
  return RatioOverProduct(movieTimeScale, mediaTimeScale, edit.rate);
}

std::int16_t PlanEdits(std::span<const SampleEntry> samples, std::span<const Edit> edits, std::int32_t mediaTimeScale,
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
    const std::size_t first = SampleAtTime(samples, count, edit.mediaTime);
    std::size_t last = std::max(first, SampleAtTime(samples, count, std::int64_t{edit.mediaTime} + length));
    auto movieTimeOf = [&](std::size_t i) {
      return start + TimesFactor(std::int64_t{samples[i].time} - edit.mediaTime, factor);
    };
    if (editEnd < movieDuration)
      while (last > first && movieTimeOf(last) >= editEnd) --last;
    std::size_t from = first;
    while (from > 0 && (samples[from].flags & kSampleSync) == 0) --from;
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

std::uint32_t WriteMappedRows(std::span<const SampleEntry> samples, const EditPlan& plan, std::int32_t movieDuration,
                              std::vector<SampleEntry>& mapped) {
  std::uint32_t largest = 0;
  for (const EditPiece& piece : plan.pieces) {
    const std::int32_t startTime = ToTime(piece.start);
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
    SampleEntry first = samples[piece.first];
    first.time = startTime;
    largest = std::max(largest, DescribedSize(first));
    mapped.push_back(first);
    largest = std::max(largest, WriteShownRows(samples, piece, mapped));
  }
  mapped.push_back({movieDuration, 0, kSampleEnd, 0, 0});
  return largest;
}

std::int16_t MapSamplesThroughEdits(SampleTable& table, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                                    std::int32_t movieTimeScale, std::int32_t movieDuration) {
  if (table.entries.empty()) return kNotAMovie;
  if (const std::int16_t refused = CheckEditRates(edits, mediaTimeScale, movieTimeScale); refused != 0) return refused;

  std::vector<SampleEntry>& rows = table.entries;
  if (IsWholeMovieEdit(edits, movieDuration)) {
    const std::int32_t factor = EditFactor(edits[0], mediaTimeScale, movieTimeScale);
    for (SampleEntry& row : rows) row.time = MovieTimeOf(row.time, factor);
    return 0;
  }
  const std::span<const SampleEntry> samples(rows.data(), rows.size() - 1);
  EditPlan plan;
  if (const std::int16_t error = PlanEdits(samples, edits, mediaTimeScale, movieTimeScale, movieDuration, &plan);
      error != 0) {
    return error;
  }
  std::vector<SampleEntry> mapped;
  mapped.reserve(plan.rows);
  WriteMappedRows(samples, plan, movieDuration, mapped);
  rows = std::move(mapped);
  return 0;
}

}  // namespace movielib::core::moviefile
