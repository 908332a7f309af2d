// A media's sample table: one 16-byte row per sample in native order, plus
// an end row, built from a track's tables and then mapped to movie time
// through the track's edits. Every media loader builds the same table.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "core/moviefile/unzeroed_allocator.h"

namespace movielib::core::moviefile {

enum SampleFlags : std::uint16_t {
  kSampleNotShown = 0x1,  // decoded (or silent) but not a displayable frame
  kSampleEnd = 0x2,       // the end row
  kSampleSync = 0x4,      // decodes without the samples before it
};

// Trivial, so tables of them grow by plain copies of memory; a row made
// with {} is all zeros.
struct SampleEntry {
  std::int32_t time;  // media time while building, movie time afterwards
  std::uint16_t descriptionIndex;  // 1-based; 0: nothing to show
  std::uint16_t flags;
  std::uint32_t offset;  // in the movie file
  std::uint32_t size;
};
static_assert(sizeof(SampleEntry) == 16);
static_assert(std::is_trivial_v<SampleEntry>);

// Rows made room for with resize are not zeroed: whoever resizes a table
// writes every row before it is read, so its memory is written once.
using SampleRows = std::vector<SampleEntry, UnzeroedAllocator<SampleEntry>>;

// No table holds more rows than this: a count beyond it cannot be a real
// movie (at 16 bytes a row it would take a quarter of a gigabyte) and is
// refused as a table that cannot be allocated.
inline constexpr std::uint64_t kMaxSampleEntries = std::uint64_t{1} << 24;

struct Edit {
  std::int32_t duration = 0;   // movie time units
  std::int32_t mediaTime = 0;  // -1: an empty edit
  std::int32_t rate = 0x10000; // 16.16
};

struct SampleTable {
  SampleRows entries;  // the samples, then the end row
  std::vector<std::uint8_t> frameSummaries;  // per 128 rows: rows without kSampleNotShown
  std::uint32_t frameCount = 0;
  std::uint32_t largestSampleSize = 0;  // among rows with a description
};

// The summaries and frame count over every row but the end row, and the
// largest sample size.
void SummariseSampleTable(SampleTable& table);

// The summaries and frame count of a table whose builder knows, run by run,
// which rows are shown, so the rows need not be read again. The runs are
// added in row order and cover every row but the end row.
class FrameCounter {
 public:
  FrameCounter(SampleTable& table, std::size_t rows);
  void Add(std::size_t rows, bool shown);

 private:
  SampleTable& table_;
  std::size_t position_ = 0;
};

// The last of the first `count` rows whose time is at or before `time`
// (0 when none is); count must be at least 1.
std::size_t SampleAtTime(std::span<const SampleEntry> rows, std::size_t count, std::int64_t time);

}  // namespace movielib::core::moviefile
