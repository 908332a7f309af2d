// Laying a track's sample rows down from its tables in one pass: sizes
// from 'stsz', offsets and descriptions from 'stsc' and 'stco', times from
// 'stts' and sync flags from 'stss' are all read side by side, each table
// once, into rows written once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/moviefile/four_cc.h"
#include "core/moviefile/sample_table.h"
#include "core/moviefile/time_factor.h"
#include "core/moviefile/track_tables.h"

namespace movielib::core::moviefile {

// A track's tables with their counts, each checked against the bytes its
// atom holds, so the fill reads no entry it has not been promised.
struct CheckedTables {
  AtomData stts, stss, stsc, stsz, stco;
  std::uint64_t samples = 0;
  std::uint32_t uniformSize = 0;  // 0: sizes follow in 'stsz'
  std::uint32_t descriptionCount = 0;
  std::uint32_t chunkRuns = 0;
  std::uint32_t chunks = 0;
  std::uint32_t syncCount = 0;
  bool syncListed = false;    // 'stss' is there
  bool syncAscending = true;  // its numbers never go down
};

// False when a count is more than its atom holds, or the time runs do not
// give every sample a time that fits in 32 bits. 'stsz' must hold its
// 12-byte header.
bool CheckTables(const TrackTables& tables, std::uint64_t samples, std::uint32_t descriptionCount,
                 CheckedTables* checked);

// Sets the sync flag of every sample 'stss' names, in whatever order it
// names them (numbers outside the rows are ignored).
void MarkListedSyncSamples(const CheckedTables& checked, std::vector<SampleEntry>& rows);

// The media times of the samples in turn, a run of equal durations at a
// time; the runs have been checked to cover every sample the fill asks for.
class TimeCursor {
 public:
  explicit TimeCursor(AtomData stts) : next_(stts.data() + 8) {}
  // The samples left in the current run (at least 1), reading on to the
  // next run that has any.
  std::uint64_t Run() {
    while (left_ == 0) {
      left_ = BigEndian32(next_);
      duration_ = BigEndian32(next_ + 4);
      next_ += 8;
    }
    return left_;
  }
  std::uint64_t Time() const { return time_; }
  std::uint32_t Duration() const { return duration_; }
  void Take(std::uint64_t samples) {
    left_ -= samples;
    time_ += samples * duration_;
  }

 private:
  const std::uint8_t* next_;
  std::uint64_t left_ = 0;
  std::uint32_t duration_ = 0;
  std::uint64_t time_ = 0;
};

struct UniformSizes {
  std::uint32_t size;
  std::uint32_t At(std::uint64_t) const { return size; }
};

struct ListedSizes {
  AtomData stsz;
  std::uint32_t At(std::uint64_t sample) const { return BigEndian32(&stsz[12 + 4 * sample]); }
};

// Rows are composed a block at a time in a buffer small enough to stay in
// the first-level cache, their sync flags set there, and then appended to
// the table: the table's memory is written once, with no zero-fill first
// and no capacity check per row.
inline constexpr std::size_t kRowBlock = 256;

// Without 'stss' every sample is a sync sample.
struct EverySampleSync {
  static constexpr std::uint16_t kFlags = kSampleSync;
  void Mark(SampleEntry*, std::uint64_t, std::size_t) {}
};

// 'stss' in ascending order, followed block by block.
class ListedSync {
 public:
  static constexpr std::uint16_t kFlags = 0;
  explicit ListedSync(const CheckedTables& checked)
      : next_(checked.stss.data() + 8), end_(next_ + 4 * std::size_t{checked.syncCount}) {}
  // Marks the listed samples among `count` rows from sample `first` (0-based).
  void Mark(SampleEntry* rows, std::uint64_t first, std::size_t count) {
    // Repeats find their row marked already; 0 names no sample.
    for (; next_ != end_; next_ += 4) {
      const std::uint64_t number = BigEndian32(next_);
      if (number > first + count) return;
      if (number > first) rows[number - 1 - first].flags |= kSampleSync;
    }
  }

 private:
  const std::uint8_t* next_;
  const std::uint8_t* end_;
};

// 'stss' out of order: MarkListedSyncSamples sets the flags afterwards.
struct SyncMarkedLater {
  static constexpr std::uint16_t kFlags = 0;
  void Mark(SampleEntry*, std::uint64_t, std::size_t) {}
};

struct MediaTimes {
  std::int32_t operator()(std::uint64_t time) const { return static_cast<std::int32_t>(time); }
};

struct ScaledTimes {
  std::int32_t factor;
  std::int32_t operator()(std::uint64_t time) const { return MovieTimeOf(static_cast<std::int64_t>(time), factor); }
};

// Appends one row per sample (rows must be empty, with room reserved) and
// returns the largest size among the rows with a description. Chunk runs
// cover their chunks up to the next run's first (1-based; the last run up
// to the last chunk 'stco' lists), never a chunk 'stco' does not list; a
// chunk's samples lie one after another from its offset. Samples beyond
// every run keep offset 0 and description 0.
template <class Sizes, class Sync, class Times>
std::uint32_t FillRows(const CheckedTables& checked, Sizes sizes, Sync sync, Times times,
                       std::vector<SampleEntry>& rows) {
  std::array<SampleEntry, kRowBlock> block;
  std::size_t used = 0;
  std::uint64_t blockFirst = 0;  // the sample in block[0]
  const auto flush = [&] {
    sync.Mark(block.data(), blockFirst, used);
    rows.insert(rows.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(used));
    blockFirst += used;
    used = 0;
  };

  TimeCursor clock(checked.stts);
  std::uint64_t sample = 0;
  std::uint32_t largest = 0;
  // Samples [sample, end), one after another from `offset` (or all at 0
  // when no chunk holds them: `advance` 0).
  const auto lay = [&](std::uint64_t end, std::uint64_t offset, std::uint16_t index, std::uint32_t describedSizes,
                       std::uint32_t advance) {
    while (sample < end) {
      const std::uint64_t count = std::min({end - sample, clock.Run(), std::uint64_t{kRowBlock - used}});
      std::uint64_t time = clock.Time();
      const std::uint32_t duration = clock.Duration();
      clock.Take(count);
      SampleEntry* out = block.data() + used;
      for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint32_t size = sizes.At(sample + k);
        out[k] = {times(time), index, Sync::kFlags, static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, 0xFFFFFFFF)),
                  size};
        largest = std::max(largest, size & describedSizes);
        offset += size & advance;
        time += duration;
      }
      sample += count;
      used += count;
      if (used == kRowBlock) flush();
    }
  };

  const std::uint64_t samples = checked.samples;
  for (std::uint32_t r = 0; r < checked.chunkRuns && sample < samples; ++r) {
    const std::uint8_t* run = &checked.stsc[8 + 12 * std::size_t{r}];
    const std::uint32_t perChunk = BigEndian32(run + 4);
    if (perChunk == 0) continue;  // places no sample, however many chunks it names
    const std::uint64_t firstChunk = std::max<std::uint32_t>(BigEndian32(run), 1);
    const std::uint64_t nextFirst =
        r + 1 < checked.chunkRuns ? std::uint64_t{BigEndian32(run + 12)} : std::uint64_t{checked.chunks} + 1;
    const std::uint64_t lastChunk = std::min<std::uint64_t>(nextFirst - 1, checked.chunks);
    const std::uint32_t description = BigEndian32(run + 8);
    const auto index =
        static_cast<std::uint16_t>(description >= 1 && description <= checked.descriptionCount ? description : 0);
    const std::uint32_t describedSizes = index != 0 ? 0xFFFFFFFF : 0;
    for (std::uint64_t chunk = firstChunk; chunk <= lastChunk && sample < samples; ++chunk)
      lay(sample + std::min<std::uint64_t>(perChunk, samples - sample), BigEndian32(&checked.stco[8 + 4 * (chunk - 1)]),
          index, describedSizes, 0xFFFFFFFF);
  }
  lay(samples, 0, 0, 0, 0);
  flush();
  return largest;
}

}  // namespace movielib::core::moviefile
