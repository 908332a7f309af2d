/*
 * Summarises a sample table's shown rows as a total plus one count per group of 128 rows. The
 * counts are built either in one pass (SummariseSampleTable) or run by run (FrameCounter).
 * Alongside, it finds the largest sample size and searches for the row at a given time.
 */
#include "core/moviefile/sample_table.h"

#include <algorithm>
#include <cstring>

namespace movielib::core::moviefile {

void SummariseSampleTable(SampleTable& table) {
  // The table's last entry is not counted as a row, and an empty table has no rows.
  const std::size_t rows = table.entries.empty() ? 0 : table.entries.size() - 1;
  // Rows are grouped by 128 and rounded up, so 300 rows give 3 group counts.
  table.frameSummaries.assign((rows + 127) / 128, 0);
  table.frameCount = 0;
  table.largestSampleSize = 0;
  for (std::size_t i = 0; i < rows; ++i) {
    const SampleEntry& entry = table.entries[i];
    if ((entry.flags & kSampleNotShown) == 0) {
      ++table.frameSummaries[i / 128];
      ++table.frameCount;
    }
    // Rows whose description index is 0 do not count toward the largest size.
    if (entry.descriptionIndex != 0) table.largestSampleSize = std::max(table.largestSampleSize, entry.size);
  }
}

// Add must then be given runs in row order, starting from row 0, since position_ only moves
// forward.
FrameCounter::FrameCounter(SampleTable& table, std::size_t rows) : table_(table) {
  table_.frameSummaries.assign((rows + 127) / 128, 0);
  table_.frameCount = 0;
}

void FrameCounter::Add(std::size_t rows, bool shown) {
  if (!shown) {
    position_ += rows;
    return;
  }
  table_.frameCount += static_cast<std::uint32_t>(rows);
  std::uint8_t* const summaries = table_.frameSummaries.data();
  // The rest of the group the run starts in, whole groups, then the start
  // of the group it ends in.
  const std::size_t head = std::min(rows, (128 - position_ % 128) % 128);
  if (head > 0) {
    summaries[position_ / 128] = static_cast<std::uint8_t>(summaries[position_ / 128] + head);
    position_ += head;
    rows -= head;
  }
  const std::size_t wholeGroups = rows / 128;
  // A whole group was empty until now: every row of it is this run's.
  if (wholeGroups > 0) std::memset(summaries + position_ / 128, 128, wholeGroups);
  position_ += wholeGroups * 128;
  rows -= wholeGroups * 128;
  if (rows > 0) {
    summaries[position_ / 128] = static_cast<std::uint8_t>(summaries[position_ / 128] + rows);
    position_ += rows;
  }
}

std::size_t SampleAtTime(std::span<const SampleEntry> rows, std::size_t count, std::int64_t time) {
  const auto end = rows.begin() + static_cast<std::ptrdiff_t>(count);
  const auto after = std::upper_bound(rows.begin(), end, time,
                                      [](std::int64_t t, const SampleEntry& row) { return t < row.time; });
  // Returns the last row whose time is at or before `time`, or 0 when `time` is earlier than the
  // first row. Only the first `count` rows are searched, and they must be ordered by time.
  return after == rows.begin() ? 0 : static_cast<std::size_t>(after - rows.begin()) - 1;
}

}  // namespace movielib::core::moviefile
