/*
 * Estimates how many milliseconds the sound lies ahead of the video in the file by reading both
 * media's file offsets at a quarter and at three quarters of the movie. Each pair of known offsets
 * gives a byte rate. Gaps between one medium's offsets and the other's midpoint are turned into
 * time through that rate, and every estimate that can be made is averaged. The whole file is
 * hinted to the data before any estimate is made, and a refused hint ends the plan.
 */
#include "core/moviefile/sound_interleave.h"

#include <algorithm>
#include <vector>

namespace movielib::core::moviefile {

std::optional<std::int32_t> PlanSoundInterleave(const InterleaveProbe& probe, MovieData& data,
                                                std::int16_t* hintError) {
  const std::int64_t d = probe.durationMs;
  if (d < 5000 || probe.movieTimeScale <= 0) return std::nullopt;
  // The two sample points sit at least 2 s and 6 s in, so any movie shorter than 6000 ms fails the
  // check below even when it passed the 5000 ms test.
  const std::int64_t a = std::max<std::int64_t>(d / 4, 2000);
  const std::int64_t b = std::max<std::int64_t>(d - d / 4, 6000);
  const std::int64_t span = b - a;
  const std::int64_t half = span / 2;
  if (span < 1000 || b > d) return std::nullopt;

  auto movieTime = [&probe](std::int64_t ms) {
    // Milliseconds become movie time rounded to the nearest unit.
    return static_cast<std::int32_t>((ms * probe.movieTimeScale + 500) / 1000);
  };
  const std::int64_t sa = probe.soundOffsetAt(movieTime(a));
  const std::int64_t sb = probe.soundOffsetAt(movieTime(b));
  const std::int64_t va = probe.videoOffsetAt(movieTime(a));
  const std::int64_t vb = probe.videoOffsetAt(movieTime(b));
  // At least one offset of each medium must be known, or there is nothing to compare.
  if ((sa < 0 && sb < 0) || (va < 0 && vb < 0)) return std::nullopt;

  // A rate of 0 bytes per second (the same offset at both times) is no rate
  // to divide by.
  const std::int64_t soundRate = sa >= 0 && sb >= 0 ? (sb - sa) * 1000 / span : 0;
  const std::int64_t videoRate = va >= 0 && vb >= 0 ? (vb - va) * 1000 / span : 0;
  if (soundRate == 0 && videoRate == 0) return std::nullopt;
  // A midpoint is used only when its medium's rate is nonzero, which needs both of its offsets
  // known.
  const std::int64_t sm = sb / 2 + sa / 2;
  const std::int64_t vm = va / 2 + vb / 2;

  std::uint32_t fileSize = 0;
  std::int16_t error = data.GetSize(&fileSize);
  if (error == 0) error = data.HintRange(0, fileSize);
  if (error != 0) {
    if (hintError != nullptr) *hintError = error;
    return std::nullopt;
  }

  std::vector<std::int64_t> estimates;
  if (videoRate != 0) {
    // With sound at 50000 and 150000, video at 60000 and 160000, 10000 bytes a second and half =
    // 5000, each estimate is 6000 - 5000 = 1000 ms.
    if (sa >= 0) estimates.push_back((vm - sa) * 1000 / videoRate - half);
    if (sb >= 0) estimates.push_back(half - (sb - vm) * 1000 / videoRate);
  }
  if (soundRate != 0) {
    if (va >= 0) estimates.push_back(half - (sm - va) * 1000 / soundRate);
    if (vb >= 0) estimates.push_back((vb - sm) * 1000 / soundRate - half);
  }
  if (estimates.empty()) return std::nullopt;
  std::int64_t sum = 0;
  for (std::int64_t estimate : estimates) sum += estimate;
  // Integer division truncates the mean toward zero.
  const std::int64_t mean = sum / static_cast<std::int64_t>(estimates.size());
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(mean, INT32_MIN, INT32_MAX));
}

}  // namespace movielib::core::moviefile
