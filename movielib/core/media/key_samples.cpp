#include "media/key_samples.h"

#include <algorithm>

#include "time/sample_index.h"

namespace cincore {
namespace {

const SampleEntry& Row(std::span<const SampleEntry> rows, std::int32_t i) {
  return rows[static_cast<std::size_t>(i - 1)];
}

bool IsKey(std::span<const SampleEntry> rows, std::int32_t i) {
  return (Row(rows, i).flags & (kSampleSync | kSampleNotDisplayable)) == kSampleSync;
}

}  // namespace

std::int32_t StepKeySamples(std::span<const SampleEntry> rows, std::int32_t t, std::int32_t n) {
  const std::int32_t count = static_cast<std::int32_t>(rows.size()) - 1;
  if (count < 1) return -1;
  const std::int32_t at = std::clamp(SampleIndexAtTime(rows, 0, 0, t), 1, count);
  std::int32_t k = at;
  std::int32_t step = 1;
  std::int64_t toCount = n;  // key samples to count, k the first
  if (n <= 0) {
    while (k >= 1 && !IsKey(rows, k)) --k;
    if (k < 1) return -1;
    step = -1;
    toCount = -std::int64_t{n};
  } else if (!(IsKey(rows, at) && Row(rows, at).time == t)) {
    // Forward from inside a sample: the next key sample starts after it,
    // never the one whose span t lies in, and it takes one of the count.
    k = at + 1;
    while (k <= count && !IsKey(rows, k)) ++k;
    if (k > count) return -1;
    toCount = std::int64_t{n} - 1;
  }
  // Each key sample counted after k moves the answer on.
  std::int64_t left = std::max<std::int64_t>(toCount, 1) - 1;
  for (std::int32_t j = k + step; j >= 1 && j <= count && left > 0; j += step) {
    if (!IsKey(rows, j)) continue;
    k = j;
    --left;
  }
  return Row(rows, k).time;
}

}  // namespace cincore
