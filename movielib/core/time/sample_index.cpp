#include "time/sample_index.h"

#include <algorithm>

namespace cincore {
namespace {

using Table = std::span<const SampleEntry>;

std::int32_t SampleCount(Table table) { return table.empty() ? 0 : static_cast<std::int32_t>(table.size()) - 1; }
std::int32_t TimeOf(Table table, std::int32_t i) { return table[static_cast<std::size_t>(i - 1)].time; }

// (numerator x span) / denominator rounded to nearest, halves up; the
// denominator is positive.
std::int64_t RoundedStep(std::int64_t numerator, std::int64_t span, std::int64_t denominator) {
  const std::int64_t product = numerator * span;
  return product >= 0 ? (2 * product + denominator) / (2 * denominator)
                      : -((-2 * product + denominator) / (2 * denominator));
}

std::int32_t Interpolate(Table table, std::int32_t count, std::int32_t current, std::int32_t t) {
  // time(lo) <= t < time(hi) once the first probe is placed (time(count) > t
  // is known), unless t lies before the first row; the answer is lo when
  // they touch.
  std::int32_t lo = 1;
  std::int32_t hi = count;
  std::int32_t probe = std::clamp(current, 1, count);
  for (;;) {
    const std::int32_t at = TimeOf(table, probe);
    if (at == t) return LastSameTime(table, probe);
    if (at < t) lo = probe;
    else hi = probe;
    if (hi - lo <= 1) return lo;
    const std::int64_t gap = std::int64_t{TimeOf(table, hi)} - TimeOf(table, lo);
    // No span to interpolate over: lo was never passed, so t lies before
    // the first row (or the rows are out of order), and lo is the answer.
    if (gap <= 0) return lo;
    std::int64_t step = std::max<std::int64_t>(RoundedStep(std::int64_t{t} - TimeOf(table, lo), hi - lo, gap), 0);
    if (step == 0) {
      if (TimeOf(table, lo + 1) > t) return lo;
      step = 1;
    }
    if (step >= hi - lo) {
      if (TimeOf(table, hi - 1) <= t) return hi - 1;
      step = hi - lo - 1;
    }
    probe = lo + static_cast<std::int32_t>(step);
  }
}

}  // namespace

std::int32_t SampleTimeAt(Table table, std::int32_t i) {
  if (table.empty()) return 0;
  return TimeOf(table, std::clamp<std::int32_t>(i, 1, static_cast<std::int32_t>(table.size())));
}

std::int32_t LastSameTime(Table table, std::int32_t i) {
  const std::int32_t count = SampleCount(table);
  if (count == 0) return 0;
  i = std::clamp(i, 1, count);
  // The end row is no sample: a run stops before it.
  while (i < count && TimeOf(table, i + 1) == TimeOf(table, i)) ++i;
  return i;
}

std::int32_t SampleIndexAtTime(Table table, std::int32_t currentSample, std::int32_t searchWindow, std::int32_t t) {
  const std::int32_t count = SampleCount(table);
  if (count == 0) return 0;
  if (t < 1) return LastSameTime(table, 1);
  if (TimeOf(table, count) <= t) return count;
  const std::int32_t start = std::clamp(currentSample, 1, count);
  const std::int64_t from = TimeOf(table, start);
  const std::int64_t window = searchWindow < 0 ? 0 : searchWindow;
  if (t >= from && t <= from + window) {
    std::int32_t i = start;
    while (i < count && TimeOf(table, i + 1) <= t) ++i;
    return i;
  }
  if (t < from && t >= from - window) {
    std::int32_t i = start;
    while (i > 1 && TimeOf(table, i) > t) --i;
    return i;
  }
  return Interpolate(table, count, currentSample, t);
}

std::int32_t DisplayableSampleAtTime(Table table, std::int32_t currentSample, std::int32_t searchWindow,
                                     std::int32_t t) {
  const std::int32_t count = SampleCount(table);
  std::int32_t i = SampleIndexAtTime(table, currentSample, searchWindow, t);
  if (i < 2) return 1;
  if (i >= count) return i;
  while (i > 1 && (table[static_cast<std::size_t>(i - 1)].flags & kSampleNotDisplayable) != 0) --i;
  return i;
}

}  // namespace cincore
