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

#include "core/moviefile/four_cc.h"
#include "core/moviefile/sample_row_lanes.h"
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
#if VELMOR_HAS_LANES
  VELMOR_LANES_TARGET Lanes FourAt(std::uint64_t) const { return SameLanes(size); }
  VELMOR_WIDE_TARGET WideLanes EightAt(std::uint64_t) const { return SameWideLanes(size); }
#endif
};

struct ListedSizes {
  const std::uint8_t* sizes;  // 'stsz' entries
  std::uint32_t At(std::uint64_t sample) const { return platform::LoadBigEndianU32(sizes + 4 * sample); }
#if VELMOR_HAS_LANES
  VELMOR_LANES_TARGET Lanes FourAt(std::uint64_t sample) const { return LoadBigEndianLanes(sizes + 4 * sample); }
  VELMOR_WIDE_TARGET WideLanes EightAt(std::uint64_t sample) const { return LoadBigEndianWideLanes(sizes + 4 * sample); }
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
        lanes_(WidestLanes() >= LaneWidth::kFour),
        wide_(WidestLanes() >= LaneWidth::kEight) {}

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
      offset = platform::LoadBigEndianU32(&checked_.stco[8 + 4 * (chunk_ - 1)]);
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
  // chunks. Whole chunks of a multiple of four samples are walked without
  // asking at each chunk how much of the stretch is left, and listed sync
  // samples are marked as their rows are laid down, while those rows are
  // still in the cache.
#if VELMOR_HAS_LANES
  template <class Times>
  VELMOR_LANES_TARGET bool LayStretchInLanes(std::uint64_t n, Times times, std::uint16_t flags) {
    LaneWalk walk;
    walk.out = rows_ + written_;
    walk.step = Times::kSlope * duration_;
    walk.rowTimes = SameLanes(static_cast<std::uint32_t>(times(time_))) + Lanes{0, 1, 2, 3} * walk.step;
    walk.shared = SameLanes(DescriptionAndFlags(index_, flags));
    walk.sampleNumbers = SameLanes(static_cast<std::uint32_t>(sample_)) + Lanes{0, 1, 2, 3};
    walk.sync = SyncCursor(syncFlags_ == 0 ? nextSync_ : syncEnd_, syncEnd_, sample_);
    // Held in locals, as in LayStretch.
    const Sizes sizes = sizes_;
    const std::uint64_t first = sample_;
    const std::uint8_t* const chunkOffsets = checked_.stco.data() + 8;
    const std::uint64_t perChunk = perChunk_;
    const std::uint64_t samples = checked_.samples;
    const bool wholeGroups = perChunk % 4 == 0;
    std::uint64_t chunk = chunk_;
    std::uint64_t left = leftInChunk_;
    std::uint32_t offset = static_cast<std::uint32_t>(offset_);
    // No chunk starts past the highest start, nor holds more samples than
    // the longest: with the largest size these bound every offset.
    std::uint64_t highestStart = offset_;
    const std::uint64_t longestChunk = std::max<std::uint64_t>(left, perChunk);
    std::uint64_t k = 0;
    for (;;) {
      const std::uint64_t inChunk = std::min(n - k, left);
      offset = LayChunk(walk, sizes, first + k, inChunk, offset);
      k += inChunk;
      left -= inChunk;
      if (k == n) break;
      if (wholeGroups) {
        std::uint64_t whole = (n - k) / perChunk;
        if (wide_ && (perChunk == 4 || perChunk % 8 == 0)) {
          // Chunks of four go two at a time, eight rows a step.
          const std::uint64_t wideChunks = perChunk == 4 ? whole & ~std::uint64_t{1} : whole;
          LayWholeChunksWide(walk, sizes, first + k, wideChunks, perChunk, chunkOffsets + 4 * (chunk - 1), highestStart);
          k += wideChunks * perChunk;
          chunk += wideChunks;
          whole -= wideChunks;
        }
        for (; whole > 0; --whole) {
          const std::uint32_t start = platform::LoadBigEndianU32(chunkOffsets + 4 * (chunk - 1));
          highestStart = std::max<std::uint64_t>(highestStart, start);
          ++chunk;
          Lanes offsets = SameLanes(start);
          for (std::uint64_t end = k + perChunk; k < end; k += 4) offsets = LayFour(walk, sizes, first + k, offsets);
        }
        if (k == n) break;
      }
      // The next chunk of the same run, which the stretch ends inside.
      offset = platform::LoadBigEndianU32(chunkOffsets + 4 * (chunk - 1));
      highestStart = std::max<std::uint64_t>(highestStart, offset);
      left = std::min(perChunk, samples - (first + k));
      ++chunk;
    }
    std::uint32_t largest = walk.largest;
    for (int lane = 0; lane < 4; ++lane) largest = std::max(largest, walk.largestLanes[lane]);
    if (highestStart + longestChunk * largest > 0xFFFFFFFF) return false;
    largest_ = std::max(largest_, largest & describedSizes_);
    if (syncFlags_ == 0) nextSync_ = walk.sync.next;
    offset_ = offset;
    leftInChunk_ = left;
    chunk_ = chunk;
    written_ += n;
    sample_ += n;
    leftInRun_ -= n;
    time_ += n * duration_;
    return true;
  }

  // The listed sync samples still to be marked, from a stretch's first on:
  // `index` is the next one's sample index, or one no sample has.
  struct SyncCursor {
    SyncCursor() = default;
    SyncCursor(const std::uint8_t* from, const std::uint8_t* end, std::uint64_t firstSample) : next(from), end(end) {
      // Numbers before the stretch (skipped samples, repeats, 0) are passed over.
      while (next != end && platform::LoadBigEndianU32(next) <= firstSample) next += 4;
      Read();
    }
    void Read() { index = next != end ? platform::LoadBigEndianU32(next) - 1 : kNone; }
    void Advance() {
      next += 4;
      Read();
    }
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // above any sample index (at most 2^24)
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;
    std::uint32_t index = kNone;
  };

  // What the four-row steps carry from one to the next.
  struct LaneWalk {
    SampleEntry* out;       // the next row
    Lanes rowTimes;         // the times of the next four rows
    std::uint32_t step;     // from one row's time to the next's
    Lanes shared;           // description index and flags, without the sync flag
    Lanes sampleNumbers;    // the sample indices of the next four rows
    SyncCursor sync;
    Lanes largestLanes = {};
    std::uint32_t largest = 0;
  };

  // Four rows of one chunk from `offsets` (all four lanes the offset of the
  // first); answers the offset after them in every lane.
  VELMOR_LANES_TARGET __attribute__((always_inline)) static Lanes LayFour(LaneWalk& walk, const Sizes& sizes,
                                                                          std::uint64_t sample, Lanes offsets) {
    const Lanes size = sizes.FourAt(sample);
    walk.largestLanes = LargerLanes(walk.largestLanes, size);
    // The offsets of the four: the chunk's running offset plus the sizes
    // of those before each.
    Lanes before = __builtin_shufflevector(Lanes{}, size, 0, 4, 5, 6);
    before += __builtin_shufflevector(Lanes{}, before, 0, 4, 5, 6);
    before += __builtin_shufflevector(Lanes{}, before, 0, 1, 4, 5);
    const Lanes rowOffsets = offsets + before;
    const Lanes after = rowOffsets + size;
    Lanes shared = walk.shared;
    const std::uint32_t pastFour = static_cast<std::uint32_t>(sample) + 4;
    if (walk.sync.index < pastFour) {
      Lanes hits = {};
      do {
        hits |= reinterpret_cast<Lanes>(walk.sampleNumbers == SameLanes(walk.sync.index));
        walk.sync.Advance();
      } while (walk.sync.index < pastFour);
      shared |= hits & SameLanes(DescriptionAndFlags(0, kSampleSync));
    }
    StoreFourRows(walk.out, walk.rowTimes, shared, rowOffsets, size);
    walk.out += 4;
    walk.rowTimes += SameLanes(4 * walk.step);
    walk.sampleNumbers += SameLanes(4);
    return __builtin_shufflevector(after, after, 3, 3, 3, 3);
  }

  // `chunks` whole chunks of `perChunk` samples each, from the one whose
  // start `starts` points at, eight rows a step: two chunks a step when
  // they hold four samples, else a multiple of eight samples each.
  VELMOR_WIDE_TARGET static void LayWholeChunksWide(LaneWalk& walk, const Sizes& sizesIn, std::uint64_t sample,
                                                    std::uint64_t chunks, std::uint64_t perChunk,
                                                    const std::uint8_t* starts, std::uint64_t& highestStartOut) {
    // Held in locals, as in LayStretch.
    const Sizes sizes = sizesIn;
    std::uint64_t highestStart = highestStartOut;
    WideWalk wide(walk);
    if (perChunk == 4) {
      // Eight chunks' starts are read at once and given out two at a time.
      std::uint64_t c = 0;
      WideLanes highestStarts = {};
      for (; c + 8 <= chunks; c += 8) {
        const WideLanes eightStarts = LoadBigEndianWideLanes(starts + 4 * c);
        highestStarts = LargerWideLanes(highestStarts, eightStarts);
        LayEight<false>(wide, sizes, sample, TwoStarts<0>(eightStarts));
        LayEight<false>(wide, sizes, sample + 8, TwoStarts<2>(eightStarts));
        LayEight<false>(wide, sizes, sample + 16, TwoStarts<4>(eightStarts));
        LayEight<false>(wide, sizes, sample + 24, TwoStarts<6>(eightStarts));
        sample += 32;
      }
      for (int lane = 0; lane < 8; ++lane) highestStart = std::max<std::uint64_t>(highestStart, highestStarts[lane]);
      for (; c < chunks; c += 2, sample += 8) {
        const std::uint32_t low = platform::LoadBigEndianU32(starts + 4 * c);
        const std::uint32_t high = platform::LoadBigEndianU32(starts + 4 * c + 4);
        highestStart = std::max<std::uint64_t>(highestStart, std::max(low, high));
        LayEight<false>(wide, sizes, sample, JoinLanes(SameLanes(low), SameLanes(high)));
      }
    } else {
      for (std::uint64_t c = 0; c < chunks; ++c) {
        const std::uint32_t start = platform::LoadBigEndianU32(starts + 4 * c);
        highestStart = std::max<std::uint64_t>(highestStart, start);
        WideLanes running = SameWideLanes(start);
        for (std::uint64_t g = 0; g < perChunk; g += 8, sample += 8) running = LayEight<true>(wide, sizes, sample, running);
      }
    }
    highestStartOut = highestStart;
    wide.Into(walk);
  }

  // Lanes `kFirst` and kFirst + 1 of `starts`, each over a half.
  template <int kFirst>
  VELMOR_WIDE_TARGET __attribute__((always_inline)) static WideLanes TwoStarts(WideLanes starts) {
    return reinterpret_cast<WideLanes>(_mm256_permutevar8x32_epi32(
        reinterpret_cast<__m256i>(starts),
        _mm256_setr_epi32(kFirst, kFirst, kFirst, kFirst, kFirst + 1, kFirst + 1, kFirst + 1, kFirst + 1)));
  }

  // LaneWalk's carried values for eight rows a step. The first halves of
  // the rows (time, then description and flags) are kept as they will be
  // stored: each of the two vectors holds four rows' halves, those of the
  // even rows in its low 16 bytes and of the odd rows in its high 16
  // bytes, so that joined with their offsets and sizes they make two
  // rows that lie one after the other.
  struct WideWalk {
    VELMOR_WIDE_TARGET explicit WideWalk(const LaneWalk& walk)
        : out(walk.out), sync(walk.sync), step(walk.step) {
      const std::uint32_t shared = walk.shared[0];
      const std::uint32_t t = walk.rowTimes[0];
      const std::uint32_t n = walk.sampleNumbers[0];
      // Rows 0, 2 | 1, 3 and rows 4, 6 | 5, 7.
      rowsFrom0 = WideLanes{t, shared, t + 2 * step, shared, t + step, shared, t + 3 * step, shared};
      rowsFrom4 = rowsFrom0 + SameWideLanes(4 * step) * kTimeLanes;
      numbersFrom0 = WideLanes{n, n, n + 2, n + 2, n + 1, n + 1, n + 3, n + 3};
      numbersFrom4 = numbersFrom0 + SameWideLanes(4);
      eightSteps = SameWideLanes(8 * step) * kTimeLanes;
      largestLanes = JoinLanes(walk.largestLanes, walk.largestLanes);
    }
    // The carried values back into the four-row walk, past the rows laid
    // down since it was made.
    VELMOR_WIDE_TARGET void Into(LaneWalk& walk) const {
      const auto rows = static_cast<std::uint32_t>(out - walk.out);
      walk.out = out;
      walk.rowTimes += SameLanes(rows * step);
      walk.sampleNumbers += SameLanes(rows);
      walk.sync = sync;
      walk.largestLanes = LargerLanes(LowLanes(largestLanes), HighLanes(largestLanes));
    }
    static constexpr WideLanes kTimeLanes = {1, 0, 1, 0, 1, 0, 1, 0};
    SampleEntry* out;
    SyncCursor sync;
    std::uint32_t step;
    WideLanes rowsFrom0, rowsFrom4;        // times and second words
    WideLanes numbersFrom0, numbersFrom4;  // sample indices, in the same places
    WideLanes eightSteps;                  // in the time lanes
    WideLanes largestLanes;
  };

  // Eight rows from `starts`: each half of four lanes holds the offset its
  // four rows start from, or, kOneChunk, all eight lanes the offset of the
  // first and the eight rows lie in one chunk. Answers the offset after
  // them in every lane.
  template <bool kOneChunk>
  VELMOR_WIDE_TARGET __attribute__((always_inline)) static WideLanes LayEight(WideWalk& walk, const Sizes& sizes,
                                                                              std::uint64_t sample, WideLanes starts) {
    const WideLanes size = sizes.EightAt(sample);
    walk.largestLanes = LargerWideLanes(walk.largestLanes, size);
    // Within each half, the sizes of the rows before each.
    WideLanes before = ShiftUpInHalves<1>(size);
    before += ShiftUpInHalves<1>(before);
    before += ShiftUpInHalves<2>(before);
    WideLanes rowOffsets = starts + before;
    if constexpr (kOneChunk) {
      // The high half's rows follow the low half's four.
      const WideLanes lowTotal = reinterpret_cast<WideLanes>(_mm256_permutevar8x32_epi32(
          reinterpret_cast<__m256i>(before + size), _mm256_set1_epi32(3)));
      rowOffsets += lowTotal & WideLanes{0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    }
    const WideLanes after = rowOffsets + size;
    WideLanes rowsFrom0 = walk.rowsFrom0;
    WideLanes rowsFrom4 = walk.rowsFrom4;
    const std::uint32_t pastEight = static_cast<std::uint32_t>(sample) + 8;
    if (walk.sync.index < pastEight) {
      WideLanes hitsFrom0 = {}, hitsFrom4 = {};
      do {
        const WideLanes index = SameWideLanes(walk.sync.index);
        hitsFrom0 |= reinterpret_cast<WideLanes>(walk.numbersFrom0 == index);
        hitsFrom4 |= reinterpret_cast<WideLanes>(walk.numbersFrom4 == index);
        walk.sync.Advance();
      } while (walk.sync.index < pastEight);
      const WideLanes syncFlag = SameWideLanes(DescriptionAndFlags(0, kSampleSync)) & ~(WideWalk::kTimeLanes * 0xFFFFFFFF);
      rowsFrom0 |= hitsFrom0 & syncFlag;
      rowsFrom4 |= hitsFrom4 & syncFlag;
    }
    // Offsets and sizes of the even rows to the low halves, the odd ones'
    // to the high halves, then side by side.
    const __m256i evenThenOdd = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i o = _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(rowOffsets), evenThenOdd);
    const __m256i s = _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(size), evenThenOdd);
    const __m256i placesFrom0 = _mm256_unpacklo_epi32(o, s);  // rows 0, 2 | 1, 3
    const __m256i placesFrom4 = _mm256_unpackhi_epi32(o, s);  // rows 4, 6 | 5, 7
    const __m256i r0 = reinterpret_cast<__m256i>(rowsFrom0);
    const __m256i r4 = reinterpret_cast<__m256i>(rowsFrom4);
    auto* out = reinterpret_cast<__m256i*>(static_cast<void*>(walk.out));
    _mm256_storeu_si256(out, _mm256_unpacklo_epi64(r0, placesFrom0));      // rows 0, 1
    _mm256_storeu_si256(out + 1, _mm256_unpackhi_epi64(r0, placesFrom0));  // rows 2, 3
    _mm256_storeu_si256(out + 2, _mm256_unpacklo_epi64(r4, placesFrom4));  // rows 4, 5
    _mm256_storeu_si256(out + 3, _mm256_unpackhi_epi64(r4, placesFrom4));  // rows 6, 7
    walk.out += 8;
    walk.rowsFrom0 += walk.eightSteps;
    walk.rowsFrom4 += walk.eightSteps;
    walk.numbersFrom0 += SameWideLanes(8);
    walk.numbersFrom4 += SameWideLanes(8);
    return reinterpret_cast<WideLanes>(
        _mm256_permutevar8x32_epi32(reinterpret_cast<__m256i>(after), _mm256_set1_epi32(7)));
  }

  // `count` rows of one chunk from `offset`, four at a time and then one
  // by one; answers the offset after them.
  VELMOR_LANES_TARGET __attribute__((always_inline)) static std::uint32_t LayChunk(LaneWalk& walk, const Sizes& sizes,
                                                                                   std::uint64_t sample,
                                                                                   std::uint64_t count,
                                                                                   std::uint32_t offset) {
    std::uint64_t k = 0;
    Lanes offsets = SameLanes(offset);
    for (; k + 4 <= count; k += 4) offsets = LayFour(walk, sizes, sample + k, offsets);
    offset = offsets[0];
    for (; k < count; ++k) {
      const std::uint32_t size = sizes.At(sample + k);
      Lanes shared = walk.shared;
      while (walk.sync.index == walk.sampleNumbers[0]) {
        shared |= SameLanes(DescriptionAndFlags(0, kSampleSync));
        walk.sync.Advance();
      }
      SampleEntry row{static_cast<std::int32_t>(walk.rowTimes[0]), 0, 0, offset, size};
      const std::uint32_t descriptionAndFlags = shared[0];
      std::memcpy(reinterpret_cast<std::uint8_t*>(&row) + offsetof(SampleEntry, descriptionIndex), &descriptionAndFlags,
                  sizeof descriptionAndFlags);
      *walk.out = row;
      walk.largest = std::max(walk.largest, size);
      offset += size;
      ++walk.out;
      walk.rowTimes += SameLanes(walk.step);
      walk.sampleNumbers += SameLanes(1);
    }
    return offset;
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
      const std::uint64_t number = platform::LoadBigEndianU32(next);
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
      perChunk_ = platform::LoadBigEndianU32(run + 4);
      chunk_ = std::max<std::uint32_t>(platform::LoadBigEndianU32(run), 1);
      const std::uint64_t nextFirst = run_ + 1 < checked_.chunkRuns
                                          ? std::uint64_t{platform::LoadBigEndianU32(run + 12)}
                                          : std::uint64_t{checked_.chunks} + 1;
      lastChunk_ = std::min<std::uint64_t>(nextFirst - 1, checked_.chunks);
      const std::uint32_t description = platform::LoadBigEndianU32(run + 8);
      index_ = static_cast<std::uint16_t>(description >= 1 && description <= checked_.descriptionCount ? description
                                                                                                          : 0);
      describedSizes_ = index_ != 0 ? 0xFFFFFFFF : 0;
      ++run_;
    }
    offset_ = platform::LoadBigEndianU32(&checked_.stco[8 + 4 * (chunk_ - 1)]);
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
  bool wide_;
};

}  // namespace movielib::core::moviefile
