// Laying a track's sample rows down from its tables in one pass: sizes
// from 'stsz', offsets and descriptions from 'stsc' and 'stco', times from
// 'stts' and sync flags from 'stss' are all read side by side, each table
// once, into rows written once. Stretches of samples can be skipped, so the
// rows an edit list shows are laid down in their mapped places directly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Four 32-bit values side by side, for laying rows down four at a time
// where the processor has the instructions for it (LanesAvailable).
using Lanes = std::uint32_t __attribute__((vector_size(16)));

#if defined(__x86_64__)
#define VELMOR_LANES_TARGET __attribute__((target("avx")))
#define VELMOR_HAS_LANES 1
#else
#define VELMOR_LANES_TARGET
#define VELMOR_HAS_LANES 0
#endif

inline bool LanesAvailable() {
#if VELMOR_HAS_LANES
  static const bool available = __builtin_cpu_supports("avx");
  return available;
#else
  return false;
#endif
}

#if VELMOR_HAS_LANES
VELMOR_LANES_TARGET inline Lanes SameLanes(std::uint32_t value) { return Lanes{value, value, value, value}; }

// Four big-endian 32-bit values.
VELMOR_LANES_TARGET inline Lanes LoadBigEndianLanes(const std::uint8_t* bytes) {
  using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
  Bytes16 lanes;
  std::memcpy(&lanes, bytes, sizeof lanes);
  return reinterpret_cast<Lanes>(
      __builtin_shufflevector(lanes, lanes, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
}

// Each lane the larger of the two, unsigned.
VELMOR_LANES_TARGET inline Lanes LargerLanes(Lanes a, Lanes b) {
  return reinterpret_cast<Lanes>(_mm_max_epu32(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#endif

struct UniformSizes {
  std::uint32_t size;
  std::uint32_t At(std::uint64_t) const { return size; }
#if VELMOR_HAS_LANES
  VELMOR_LANES_TARGET Lanes FourAt(std::uint64_t) const { return SameLanes(size); }
#endif
};

struct ListedSizes {
  const std::uint8_t* sizes;  // 'stsz' entries
  std::uint32_t At(std::uint64_t sample) const { return BigEndian32(sizes + 4 * sample); }
#if VELMOR_HAS_LANES
  VELMOR_LANES_TARGET Lanes FourAt(std::uint64_t sample) const { return LoadBigEndianLanes(sizes + 4 * sample); }
#endif
};

// How a stretch of rows gets its times from the samples' media times.
// Those with a kSlope take the low 32 bits of (a + kSlope x media time),
// so from row to row their times step by kSlope x the duration, wrapping
// as 32-bit values do: four rows' times are had with one addition.
struct MediaTimes {
  static constexpr std::uint32_t kSlope = 1;
  std::int32_t operator()(std::uint64_t time) const { return static_cast<std::int32_t>(time); }
};
struct ConstantTime {
  static constexpr std::uint32_t kSlope = 0;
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
  static constexpr std::uint32_t kSlope = 1;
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

// Walks the samples in order, laying down rows for some stretches and
// skipping others. Chunk runs cover their chunks up to the next run's
// first (1-based; the last run up to the last chunk 'stco' lists), never a
// chunk 'stco' does not list; a chunk's samples lie one after another from
// its offset. Samples beyond every run get offset 0 and description 0.
// The rows are written one after another from `rows`, which must have room
// for all of them; each is written once, and nothing is read back.
template <class Sizes>
class SampleRowLayer {
 public:
  SampleRowLayer(const CheckedTables& checked, Sizes sizes, SampleEntry* rows)
      : checked_(checked),
        sizes_(sizes),
        rows_(rows),
        nextSync_(checked.stss.data()),
        syncEnd_(checked.stss.data() + checked.stss.size()),
        syncFlags_(checked.syncListed ? 0 : kSampleSync),
        lanes_(LanesAvailable()) {}

  // Lays down the rows of the next `count` samples, their times from
  // `times` and `flags` added to their own.
  template <class Times>
  void Lay(std::uint64_t count, Times times, std::uint16_t flags) {
    flags = static_cast<std::uint16_t>(flags | syncFlags_);
    while (count > 0) {
      if (leftInChunk_ == 0) NextChunk();
      const std::uint64_t n = std::min({count, LeftInChunkRun(), Run()});
      LayStretch(n, times, flags);
      count -= n;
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
    rows_[written_++] = {time, 0, kSampleNotShown, 0, 0};
  }

  // The largest size among the rows laid down that have a description.
  std::uint32_t Largest() const { return largest_; }

 private:
  // Rows for n (at least 1) samples that share a time run and a run of
  // chunks.
  template <class Times>
  void LayStretch(std::uint64_t n, Times times, std::uint16_t flags) {
#if VELMOR_HAS_LANES
    if constexpr (requires { Times::kSlope; }) {
      if (advance_ != 0 && lanes_ && LayStretchInLanes(n, times, flags)) return;
    }
#endif
    // Everything the loops read is held in locals: the rows they write could
    // otherwise alias the walker's own fields and force a reload per row.
    SampleEntry* const out = rows_ + written_;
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
    written_ += n;
    sample_ += n;
    leftInRun_ -= n;
    time_ = time;
  }

  // LayStretch's rows for times that step evenly, four rows at a time
  // within a chunk: their offsets are kept in 32 bits, so this is for
  // stretches whose offsets all fit them; false (nothing laid down, the
  // rows written over later) when one might not. Samples must lie in
  // chunks.
#if VELMOR_HAS_LANES
  template <class Times>
  VELMOR_LANES_TARGET bool LayStretchInLanes(std::uint64_t n, Times times, std::uint16_t flags) {
    SampleEntry* const out = rows_ + written_;
    const Sizes sizes = sizes_;
    const std::uint64_t first = sample_;
    const std::uint32_t step = Times::kSlope * duration_;
    const std::uint32_t firstTime = static_cast<std::uint32_t>(times(time_));
    const Lanes steps = Lanes{0, 1, 2, 3} * step;
    const Lanes descriptionAndFlags = SameLanes(DescriptionAndFlags(index_, flags));
    // Held in locals, as in LayStretch.
    const std::uint16_t index = index_;
    const std::uint8_t* const chunkOffsets = checked_.stco.data() + 8;
    const std::uint64_t perChunk = perChunk_;
    const std::uint64_t samples = checked_.samples;
    std::uint64_t chunk = chunk_;
    std::uint64_t left = leftInChunk_;
    std::uint32_t offset = static_cast<std::uint32_t>(offset_);
    const std::uint64_t longestChunk = std::max<std::uint64_t>(left, perChunk);
    Lanes largestLanes = {};
    std::uint32_t largest = 0;
    for (std::uint64_t k = 0;;) {
      const std::uint64_t end = k + std::min(n - k, left);
      left -= end - k;
      Lanes offsets = SameLanes(offset);
      Lanes rowTimes = SameLanes(firstTime + static_cast<std::uint32_t>(k) * step) + steps;
      for (; k + 4 <= end; k += 4) {
        const Lanes size = sizes.FourAt(first + k);
        largestLanes = LargerLanes(largestLanes, size);
        // The offsets of the four: the chunk's running offset plus the
        // sizes of those before each.
        Lanes before = __builtin_shufflevector(Lanes{}, size, 0, 4, 5, 6);
        before += __builtin_shufflevector(Lanes{}, before, 0, 4, 5, 6);
        before += __builtin_shufflevector(Lanes{}, before, 0, 1, 4, 5);
        const Lanes rowOffsets = offsets + before;
        const Lanes after = rowOffsets + size;
        offsets = __builtin_shufflevector(after, after, 3, 3, 3, 3);
        StoreFourRows(out + k, rowTimes, descriptionAndFlags, rowOffsets, size);
        rowTimes += SameLanes(4 * step);
      }
      offset = offsets[0];
      for (; k < end; ++k) {
        const std::uint32_t size = sizes.At(first + k);
        out[k] = {static_cast<std::int32_t>(firstTime + static_cast<std::uint32_t>(k) * step), index, flags, offset,
                  size};
        largest = std::max(largest, size);
        offset += size;
      }
      if (k == n) break;
      // The next chunk of the same run.
      offset = BigEndian32(chunkOffsets + 4 * (chunk - 1));
      left = std::min(perChunk, samples - (first + k));
      ++chunk;
    }
    for (int lane = 0; lane < 4; ++lane) largest = std::max(largest, largestLanes[lane]);
    // What bounds every offset laid down: no chunk starts past the highest
    // start (the first at the offset the stretch began at) nor holds more
    // samples than the longest, none larger than the largest.
    std::uint64_t highestStart = offset_;
    for (std::uint64_t c = chunk_; c < chunk; ++c)
      highestStart = std::max<std::uint64_t>(highestStart, BigEndian32(chunkOffsets + 4 * (c - 1)));
    if (highestStart + longestChunk * largest > 0xFFFFFFFF) return false;
    largest_ = std::max(largest_, largest & describedSizes_);
    if (syncFlags_ == 0) MarkSync(out, first, n);
    offset_ = offset;
    leftInChunk_ = left;
    chunk_ = chunk;
    written_ += n;
    sample_ += n;
    leftInRun_ -= n;
    time_ += n * duration_;
    return true;
  }

  // The second 32 bits of a row: its description index and flags.
  static std::uint32_t DescriptionAndFlags(std::uint16_t index, std::uint16_t flags) {
    const SampleEntry row{0, index, flags, 0, 0};
    std::uint32_t word;
    std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(&row) + offsetof(SampleEntry, descriptionIndex),
                sizeof word);
    return word;
  }

  // Four rows from their times, offsets and sizes, and the second word
  // they share.
  VELMOR_LANES_TARGET static void StoreFourRows(SampleEntry* rows, Lanes times, Lanes shared, Lanes offsets,
                                                Lanes sizes) {
    static_assert(offsetof(SampleEntry, time) == 0 && offsetof(SampleEntry, descriptionIndex) == 4 &&
                  offsetof(SampleEntry, flags) == 6 && offsetof(SampleEntry, offset) == 8 &&
                  offsetof(SampleEntry, size) == 12);
    const Lanes firstWords = __builtin_shufflevector(times, shared, 0, 4, 1, 5);
    const Lanes lastWords = __builtin_shufflevector(times, shared, 2, 6, 3, 7);
    const Lanes firstPlaces = __builtin_shufflevector(offsets, sizes, 0, 4, 1, 5);
    const Lanes lastPlaces = __builtin_shufflevector(offsets, sizes, 2, 6, 3, 7);
    static_assert(sizeof(Lanes) == sizeof(SampleEntry));
    StoreRow(rows, __builtin_shufflevector(firstWords, firstPlaces, 0, 1, 4, 5));
    StoreRow(rows + 1, __builtin_shufflevector(firstWords, firstPlaces, 2, 3, 6, 7));
    StoreRow(rows + 2, __builtin_shufflevector(lastWords, lastPlaces, 0, 1, 4, 5));
    StoreRow(rows + 3, __builtin_shufflevector(lastWords, lastPlaces, 2, 3, 6, 7));
  }

  VELMOR_LANES_TARGET static void StoreRow(SampleEntry* row, Lanes words) {
    std::memcpy(static_cast<void*>(row), &words, sizeof words);
  }
#endif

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
    // A local cursor: the rows' writes could otherwise alias the field.
    const std::uint8_t* next = nextSync_;
    for (; next != syncEnd_; next += 4) {
      const std::uint64_t number = BigEndian32(next);
      if (number > first + count) break;
      if (number > first) out[number - 1 - first].flags |= kSampleSync;
    }
    nextSync_ = next;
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

  const CheckedTables& checked_;
  Sizes sizes_;
  SampleEntry* const rows_;
  std::size_t written_ = 0;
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
  bool lanes_;
};

}  // namespace movielib::core::moviefile
