#include "core/moviefile/edit_mapping.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/math/fixed_math.h"
#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

// value x factor / 2^16, truncated toward zero, over a product wide enough
// for any 33-bit difference of times.
std::int64_t TimesFactor(std::int64_t value, std::int32_t factor) {
  // Shifts instead of a 128-bit division, which is a library call per row.
  const __int128 product = static_cast<__int128>(value) * factor;
  return static_cast<std::int64_t>(product >= 0 ? product >> 16 : -((-product) >> 16));
}

std::int32_t ToTime(std::int64_t time) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(time, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::int16_t MapSamplesThroughEdits(SampleTable& table, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                                    std::int32_t movieTimeScale, std::int32_t movieDuration) {
  if (mediaTimeScale == 0 || movieTimeScale == 0 || table.entries.empty()) return kNotAMovie;
  for (const Edit& edit : edits)
    if (edit.mediaTime != -1 && edit.rate == 0) return kNotAMovie;

  std::vector<SampleEntry>& rows = table.entries;
  const std::size_t count = rows.size() - 1;

  if (edits.size() == 1 && edits[0].mediaTime == 0 && edits[0].duration == movieDuration) {
    const std::int32_t factor = RatioOverProduct(movieTimeScale, mediaTimeScale, edits[0].rate);
    for (SampleEntry& row : rows) row.time = ToTime(TimesFactor(row.time, factor));
    return 0;
  }

  std::vector<SampleEntry> mapped;
  mapped.reserve(std::min<std::uint64_t>(rows.size() + edits.size() + 1, kMaxSampleEntries));
  auto room = [&mapped](std::uint64_t more) { return mapped.size() + more <= kMaxSampleEntries; };
  std::int64_t start = 0;
  for (const Edit& edit : edits) {
    if (edit.mediaTime == -1) {
      if (!room(1)) return kNoMemory;
      SampleEntry empty;
      empty.time = ToTime(start);
      empty.flags = kSampleNotShown;
      mapped.push_back(empty);
      start += edit.duration;
      continue;
    }
    const std::int32_t factor = RatioOverProduct(movieTimeScale, mediaTimeScale, edit.rate);
    const std::int64_t editEnd = start + edit.duration;
    if (count == 0) {
      start = editEnd;
      continue;
    }
    const std::int32_t mediaPerMovie = ProductOverDivisor(movieTimeScale, mediaTimeScale, edit.rate);
    const std::int64_t length = TimesFactor(edit.duration, mediaPerMovie);
    const std::size_t first = SampleAtTime(rows, count, edit.mediaTime);
    std::size_t last = std::max(first, SampleAtTime(rows, count, std::int64_t{edit.mediaTime} + length));
    auto movieTimeOf = [&](std::size_t i) {
      return start + TimesFactor(std::int64_t{rows[i].time} - edit.mediaTime, factor);
    };
    if (editEnd < movieDuration)
      while (last > first && movieTimeOf(last) >= editEnd) --last;
    std::size_t from = first;
    while (from > 0 && (rows[from].flags & kSampleSync) == 0) --from;
    if (!room(last - from + 1)) return kNoMemory;
    for (std::size_t i = from; i <= last; ++i) {
      SampleEntry row = rows[i];
      if (i < first) {
        row.time = ToTime(start);
        row.flags = static_cast<std::uint16_t>(row.flags | kSampleNotShown);
      } else {
        row.time = ToTime(i == first ? start : movieTimeOf(i));
      }
      mapped.push_back(row);
    }
    start = editEnd;
  }
  if (start + 1 < movieDuration) {
    if (!room(1)) return kNoMemory;
    SampleEntry gap;
    gap.time = ToTime(start);
    gap.flags = kSampleNotShown;
    mapped.push_back(gap);
  }
  if (!room(1)) return kNoMemory;
  SampleEntry end;
  end.time = movieDuration;
  end.flags = kSampleEnd;
  mapped.push_back(end);
  rows = std::move(mapped);
  return 0;
}

}  // namespace movielib::core::moviefile
