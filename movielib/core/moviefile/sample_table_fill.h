// Laying a track's sample rows down from its tables in one pass: sizes
// from 'stsz', offsets and descriptions from 'stsc' and 'stco', times from
// 'stts' and sync flags from 'stss' are all read side by side, each table
// once, into rows written once. Stretches of samples can be skipped, so the
// rows an edit list shows are laid down in their mapped places directly.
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

// A run of 'stts': samples [firstSample, firstSample + count) start at
// firstTime and last `duration` each.
struct TimeRun {
  std::uint64_t firstSample = 0;
  std::uint64_t firstTime = 0;
  std::uint64_t count = 0;
  std::uint32_t duration = 0;
};

// A track's tables with their counts, each checked against the bytes its
// atom holds, so the fill reads no entry it has not been promised.
struct CheckedTables {
  AtomData stsc, stsz, stco;
  AtomData stss;  // entries only, ascending (a sorted copy when the atom's are not)
  std::vector<std::uint8_t> sortedSync;
  std::vector<TimeRun> timeRuns;  // the runs that give samples their times
  std::uint64_t samples = 0;
  std::uint32_t uniformSize = 0;  // 0: sizes follow in 'stsz'
  std::uint32_t descriptionCount = 0;
  std::uint32_t chunkRuns = 0;
  std::uint32_t chunks = 0;
  bool syncListed = false;  // 'stss' is there; without it every sample is a sync sample
};

// False when a count is more than its atom holds, or the time runs do not
// give every sample a time that fits in 32 bits. 'stsz' must hold its
// 12-byte header.
bool CheckTables(const TrackTables& tables, std::uint64_t samples, std::uint32_t descriptionCount,
                 CheckedTables* checked);

// The samples' media times and sync flags as the edits' planning asks for
// them, answered from the tables without any row.
class TableSamples {
 public:
  explicit TableSamples(const CheckedTables& checked) : checked_(checked) {}
  std::size_t size() const { return static_cast<std::size_t>(checked_.samples); }
  std::int64_t TimeOf(std::size_t sample) const;
  std::size_t SyncAtOrBefore(std::size_t sample) const;
  // The last sample whose time is at or before `time` (0 when none is).
  std::size_t AtTime(std::int64_t time) const;

 private:
  const CheckedTables& checked_;
};

struct UniformSizes {
  std::uint32_t size;
  std::uint32_t At(std::uint64_t) const { return size; }
};

struct ListedSizes {
  const std::uint8_t* sizes;  // 'stsz' entries
  std::uint32_t At(std::uint64_t sample) const { return BigEndian32(sizes + 4 * sample); }
};

// How a stretch of rows gets its times from the samples' media times.
struct MediaTimes {
  std::int32_t operator()(std::uint64_t time) const { return static_cast<std::int32_t>(time); }
};
struct ConstantTime {
  std::int32_t time;
  std::int32_t operator()(std::uint64_t) const { return time; }
};
// start + (time - mediaTime) at a factor of 0x10000: no product per row.
struct ShiftedTimes {
  std::int64_t shift;
  std::int32_t operator()(std::uint64_t time) const { return ToTime(shift + static_cast<std::int64_t>(time)); }
};
// The same for a stretch whose first and last times are known to fit 32
// bits (times only grow in between): nothing to hold.
struct ShiftedTimesInRange {
  std::int64_t shift;
  std::int32_t operator()(std::uint64_t time) const {
    return static_cast<std::int32_t>(shift + static_cast<std::int64_t>(time));
  }
};
struct ScaledTimes {
  std::int64_t start;
  std::int64_t mediaTime;
  std::int32_t factor;
  std::int32_t operator()(std::uint64_t time) const {
    return ToTime(start + TimesFactor(static_cast<std::int64_t>(time) - mediaTime, factor));
  }
};

// Rows are composed a block at a time in a buffer small enough to stay in
// the first-level cache, their sync flags set there, and then appended to
// the table: the table's memory is written once, with no zero-fill first
// and no capacity check per row.
inline constexpr std::size_t kRowBlock = 256;

// Walks the samples in order, laying down rows for some stretches and
// skipping others. Chunk runs cover their chunks up to the next run's
// first (1-based; the last run up to the last chunk 'stco' lists), never a
// chunk 'stco' does not list; a chunk's samples lie one after another from
// its offset. Samples beyond every run get offset 0 and description 0.
template <class Sizes>
class SampleRowLayer {
 public:
  SampleRowLayer(const CheckedTables& checked, Sizes sizes, std::vector<SampleEntry>& rows)
      : checked_(checked),
        sizes_(sizes),
        rows_(rows),
        nextSync_(checked.stss.data()),
        syncEnd_(checked.stss.data() + checked.stss.size()),
        syncFlags_(checked.syncListed ? 0 : kSampleSync) {}

  // Lays down the rows of the next `count` samples, their times from
  // `times` and `flags` added to their own.
  template <class Times>
  void Lay(std::uint64_t count, Times times, std::uint16_t flags) {
    flags = static_cast<std::uint16_t>(flags | syncFlags_);
    while (count > 0) {
      if (leftInChunk_ == 0) NextChunk();
      const std::uint64_t n = std::min({count, LeftInChunkRun(), Run(), std::uint64_t{kRowBlock - used_}});
      LayStretch(n, times, flags);
      count -= n;
      if (used_ == kRowBlock) Flush();
    }
  }

  // Steps over the next `count` samples without a row.
  void Skip(std::uint64_t count) {
    while (count > 0) {
      if (leftInChunk_ == 0) NextChunk();
      const std::uint64_t n = std::min({count, leftInChunk_, Run()});
      if (advance_ != 0 && n < leftInChunk_)  // the rest of the chunk lies after these
        for (std::uint64_t k = 0; k < n; ++k) offset_ += sizes_.At(sample_ + k) & advance_;
      Take(n);
      count -= n;
    }
  }

  // A row of nothing, not shown, at `time`.
  void LayMadeRow(std::int32_t time) {
    block_[used_++] = {time, 0, kSampleNotShown, 0, 0};
    if (used_ == kRowBlock) Flush();
  }

  // Appends what is left in the block; the largest size among the rows
  // laid down that have a description.
  std::uint32_t Finish() {
    Flush();
    return largest_;
  }

 private:
  // Rows for n (at least 1) samples that share a time run and a run of
  // chunks and fit the block.
  template <class Times>
  void LayStretch(std::uint64_t n, Times times, std::uint16_t flags) {
    // Everything the loops read is held in locals: the rows they write could
    // otherwise alias the walker's own fields and force a reload per row.
    SampleEntry* const out = block_.data() + used_;
    const Sizes sizes = sizes_;
    const std::uint64_t first = sample_;
    const std::uint16_t index = index_;
    const std::uint32_t advance = advance_;
    const std::uint32_t duration = duration_;
    std::uint64_t time = time_;
    std::uint64_t offset = offset_;
    std::uint64_t left = leftInChunk_;
    std::uint32_t largest = 0;
    for (std::uint64_t k = 0;;) {
      const std::uint64_t end = k + std::min(n - k, left);
      const std::uint64_t chunkStart = k;
      for (; k < end; ++k) {
        const std::uint32_t size = sizes.At(first + k);
        out[k] = {times(time), index, flags, static_cast<std::uint32_t>(offset), size};
        largest = std::max(largest, size);
        offset += size & advance;
        time += duration;
      }
      // Offsets only grow within a chunk, so only a chunk whose last row
      // lies past 32 bits has offsets to hold at 0xFFFFFFFF.
      if (offset - (out[k - 1].size & advance) > 0xFFFFFFFF) HoldOffsets(out + chunkStart, k - chunkStart, offset);
      left -= k - chunkStart;
      if (k == n) break;
      // The next chunk of the same run.
      offset = BigEndian32(&checked_.stco[8 + 4 * (chunk_ - 1)]);
      left = std::min<std::uint64_t>(perChunk_, checked_.samples - (first + k));
      ++chunk_;
    }
    largest_ = std::max(largest_, largest & describedSizes_);
    if (syncFlags_ == 0) MarkSync(out, first, n);
    offset_ = offset;
    leftInChunk_ = left;
    used_ += n;
    sample_ += n;
    leftInRun_ -= n;
    time_ = time;
  }

  // The samples the current run of chunks still holds, the current
  // chunk's included.
  std::uint64_t LeftInChunkRun() const {
    if (chunk_ > lastChunk_ || perChunk_ == 0) return leftInChunk_;
    const std::uint64_t remaining = checked_.samples - sample_;
    const std::uint64_t chunks = lastChunk_ - chunk_ + 1;
    return chunks > remaining / perChunk_ ? remaining : leftInChunk_ + chunks * perChunk_;
  }

  // Rows of one chunk, laid down from its offset with the low 32 bits of
  // each; `end` is the offset after them.
  void HoldOffsets(SampleEntry* rows, std::uint64_t count, std::uint64_t end) {
    std::uint64_t offset = end;
    for (std::uint64_t k = count; k-- > 0;) {
      offset -= rows[k].size & advance_;
      rows[k].offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(offset, 0xFFFFFFFF));
    }
  }

  // Marks the listed sync samples among `count` rows from sample `first`;
  // numbers before `first` (skipped samples, repeats, 0) are passed over.
  void MarkSync(SampleEntry* out, std::uint64_t first, std::uint64_t count) {
    for (; nextSync_ != syncEnd_; nextSync_ += 4) {
      const std::uint64_t number = BigEndian32(nextSync_);
      if (number > first + count) return;
      if (number > first) out[number - 1 - first].flags |= kSampleSync;
    }
  }

  // The samples left in the current time run, reading on to the next.
  std::uint64_t Run() {
    while (leftInRun_ == 0) {
      const TimeRun& run = checked_.timeRuns[timeRun_++];
      leftInRun_ = run.count;
      duration_ = run.duration;
      time_ = run.firstTime;
    }
    return leftInRun_;
  }

  void Take(std::uint64_t n) {
    sample_ += n;
    leftInChunk_ -= n;
    leftInRun_ -= n;
    time_ += n * duration_;
  }

  // Moves to the next chunk that holds samples, or past every chunk.
  void NextChunk() {
    const std::uint64_t remaining = checked_.samples - sample_;
    while (chunk_ > lastChunk_ || perChunk_ == 0) {
      if (run_ >= checked_.chunkRuns) {
        // No chunk holds the remaining samples.
        leftInChunk_ = remaining;
        offset_ = 0;
        advance_ = 0;
        index_ = 0;
        describedSizes_ = 0;
        return;
      }
      const std::uint8_t* run = &checked_.stsc[8 + 12 * std::size_t{run_}];
      perChunk_ = BigEndian32(run + 4);
      chunk_ = std::max<std::uint32_t>(BigEndian32(run), 1);
      const std::uint64_t nextFirst =
          run_ + 1 < checked_.chunkRuns ? std::uint64_t{BigEndian32(run + 12)} : std::uint64_t{checked_.chunks} + 1;
      lastChunk_ = std::min<std::uint64_t>(nextFirst - 1, checked_.chunks);
      const std::uint32_t description = BigEndian32(run + 8);
      index_ = static_cast<std::uint16_t>(description >= 1 && description <= checked_.descriptionCount ? description
                                                                                                          : 0);
      describedSizes_ = index_ != 0 ? 0xFFFFFFFF : 0;
      ++run_;
    }
    offset_ = BigEndian32(&checked_.stco[8 + 4 * (chunk_ - 1)]);
    leftInChunk_ = std::min<std::uint64_t>(perChunk_, remaining);
    ++chunk_;
  }

  void Flush() {
    rows_.insert(rows_.end(), block_.begin(), block_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ = 0;
  }

  const CheckedTables& checked_;
  Sizes sizes_;
  std::vector<SampleEntry>& rows_;
  std::array<SampleEntry, kRowBlock> block_;
  std::size_t used_ = 0;
  std::uint32_t largest_ = 0;

  std::uint64_t sample_ = 0;  // the next sample
  // Chunks: the current run of 'stsc' and chunk.
  std::uint32_t run_ = 0;
  std::uint64_t chunk_ = 1, lastChunk_ = 0;
  std::uint32_t perChunk_ = 0;
  std::uint64_t leftInChunk_ = 0;
  std::uint64_t offset_ = 0;
  std::uint32_t advance_ = 0xFFFFFFFF;  // 0 past every chunk: no offsets then
  std::uint16_t index_ = 0;
  std::uint32_t describedSizes_ = 0;
  // Times.
  std::size_t timeRun_ = 0;
  std::uint64_t leftInRun_ = 0;
  std::uint32_t duration_ = 0;
  std::uint64_t time_ = 0;
  // Sync samples.
  const std::uint8_t* nextSync_;
  const std::uint8_t* syncEnd_;
  std::uint16_t syncFlags_;
};

}  // namespace movielib::core::moviefile
