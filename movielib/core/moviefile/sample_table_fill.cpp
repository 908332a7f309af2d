#include "core/moviefile/sample_table_fill.h"

namespace movielib::core::moviefile {
namespace {

// A table of fixed-size entries after version/flags and a count: false when
// the count is more than the atom holds.
bool Entries(AtomData atom, std::size_t headerBytes, std::size_t entryBytes, std::uint32_t* count) {
  if (atom.size() < headerBytes) return false;
  *count = platform::LoadBigEndianU32(&atom[headerBytes - 4]);
  return *count <= (atom.size() - headerBytes) / entryBytes;
}

// The runs of 'stts' that give the samples their times; false when they
// give too few samples a time, or a time past 32 bits.
bool ReadTimeRuns(AtomData stts, std::uint64_t samples, std::vector<TimeRun>* timeRuns) {
  std::uint32_t runs = 0;
  if (!Entries(stts, 8, 8, &runs)) return false;
  // At most 2^24 samples of at most 2^32 units each: no sum here overflows.
  std::uint64_t time = 0;
  std::uint64_t sample = 0;
  for (std::uint32_t r = 0; r < runs && sample < samples; ++r) {
    const std::uint8_t* run = &stts[8 + 8 * std::size_t{r}];
    const std::uint64_t count = std::min<std::uint64_t>(platform::LoadBigEndianU32(run), samples - sample);
    if (count == 0) continue;
    const std::uint32_t duration = platform::LoadBigEndianU32(run + 4);
    // Rows hold 32-bit times: a track longer than that is no movie. Times
    // only grow, so each run's last sample is the one to check.
    if (time + (count - 1) * duration > 0x7FFFFFFF) return false;
    timeRuns->push_back({sample, time, count, duration});
    time += count * duration;
    sample += count;
  }
  return sample == samples;
}

// Whether the `count` big-endian numbers from `numbers` never go down.
// Checked a block at a time with no early way out inside a block, four
// numbers a step where the processor has the instructions.
#if VELMOR_HAS_LANES
VELMOR_LANES_TARGET bool AscendingInLanes(const std::uint8_t* numbers, std::uint32_t count) {
  constexpr std::uint32_t kBlock = 256;
  std::uint32_t i = 1;
  while (i + 4 <= count) {
    const std::uint32_t end = std::min(count - 3, i + kBlock);
    Lanes down = {};
    for (; i < end; i += 4) {
      const Lanes these = LoadBigEndianLanes(numbers + 4 * std::size_t{i});
      const Lanes before = LoadBigEndianLanes(numbers + 4 * std::size_t{i} - 4);
      // A lane where the larger of the two is not this one went down.
      down |= reinterpret_cast<Lanes>(LargerLanes(these, before) != these);
    }
    if ((down[0] | down[1] | down[2] | down[3]) != 0) return false;
  }
  for (; i < count; ++i)
    if (platform::LoadBigEndianU32(numbers + 4 * std::size_t{i}) <
        platform::LoadBigEndianU32(numbers + 4 * std::size_t{i} - 4))
      return false;
  return true;
}
#endif

bool Ascending(const std::uint8_t* numbers, std::uint32_t count) {
#if VELMOR_HAS_LANES
  if (WidestLanes() >= LaneWidth::kFour) return AscendingInLanes(numbers, count);
#endif
  constexpr std::uint32_t kBlock = 256;
  bool ascending = true;
  for (std::uint32_t from = 1; from < count && ascending; from += kBlock) {
    const std::uint32_t end = std::min(count, from + kBlock);
    for (std::uint32_t i = from; i < end; ++i)
      ascending &= platform::LoadBigEndianU32(numbers + 4 * std::size_t{i}) >=
                   platform::LoadBigEndianU32(numbers + 4 * std::size_t{i} - 4);
  }
  return ascending;
}

// The numbers of 'stss' in ascending order: the atom's own, or a sorted
// copy when they are not (still big-endian, so both read alike).
AtomData AscendingSyncNumbers(AtomData stss, std::uint32_t count, std::vector<std::uint8_t>& sorted) {
  const AtomData numbers = stss.subspan(8, 4 * std::size_t{count});
  if (Ascending(numbers.data(), count)) return numbers;
  std::vector<std::uint32_t> values(count);
  for (std::uint32_t i = 0; i < count; ++i) values[i] = platform::LoadBigEndianU32(&numbers[4 * std::size_t{i}]);
  std::sort(values.begin(), values.end());
  sorted.resize(numbers.size());
  for (std::uint32_t i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b) sorted[4 * std::size_t{i} + b] = static_cast<std::uint8_t>(values[i] >> (24 - 8 * b));
  return sorted;
}

}  // namespace

bool CheckTables(const TrackTables& tables, std::uint64_t samples, std::uint32_t descriptionCount,
                 CheckedTables* checked) {
  CheckedTables& c = *checked;
  c.stsc = tables.stsc;
  c.stsz = tables.stsz;
  c.stco = tables.stco;
  c.samples = samples;
  c.uniformSize = platform::LoadBigEndianU32(&tables.stsz[4]);
  c.descriptionCount = descriptionCount;
  if (c.uniformSize == 0 && samples > (tables.stsz.size() - 12) / 4) return false;
  if (!Entries(tables.stsc, 8, 12, &c.chunkRuns) || !Entries(tables.stco, 8, 4, &c.chunks)) return false;
  if (!ReadTimeRuns(tables.stts, samples, &c.timeRuns)) return false;
  if (tables.hasStss) {
    std::uint32_t count = 0;
    if (!Entries(tables.stss, 8, 4, &count)) return false;
    c.syncListed = true;
    c.stss = AscendingSyncNumbers(tables.stss, count, c.sortedSync);
  }
  return true;
}

std::int64_t TableSamples::TimeOf(std::size_t sample) const {
  const auto& runs = checked_.timeRuns;
  const auto after = std::upper_bound(runs.begin(), runs.end(), sample,
                                      [](std::uint64_t s, const TimeRun& run) { return s < run.firstSample; });
  const TimeRun& run = *(after - 1);
  return static_cast<std::int64_t>(run.firstTime + (sample - run.firstSample) * run.duration);
}

std::size_t TableSamples::SyncAtOrBefore(std::size_t sample) const {
  if (!checked_.syncListed) return sample;
  // The first listed number past the sample's (numbers are 1-based).
  std::size_t low = 0;
  std::size_t high = checked_.stss.size() / 4;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (platform::LoadBigEndianU32(&checked_.stss[4 * middle]) <= std::uint64_t{sample} + 1) low = middle + 1;
    else
      high = middle;
  }
  // The number before it names the sample or one before it; 0 names none.
  return low > 0 && platform::LoadBigEndianU32(&checked_.stss[4 * (low - 1)]) > 0
             ? platform::LoadBigEndianU32(&checked_.stss[4 * (low - 1)]) - 1
             : 0;
}

std::size_t TableSamples::AtTime(std::int64_t time) const {
  if (time < 0) return 0;  // no sample starts before 0
  const auto t = static_cast<std::uint64_t>(time);
  const auto& runs = checked_.timeRuns;
  const auto after =
      std::upper_bound(runs.begin(), runs.end(), t, [](std::uint64_t v, const TimeRun& run) { return v < run.firstTime; });
  if (after == runs.begin()) return 0;
  const TimeRun& run = *(after - 1);
  const std::uint64_t within = run.duration == 0 ? run.count - 1 : std::min((t - run.firstTime) / run.duration, run.count - 1);
  return static_cast<std::size_t>(run.firstSample + within);
}

}  // namespace movielib::core::moviefile
