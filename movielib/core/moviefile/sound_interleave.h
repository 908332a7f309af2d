// Estimating how far ahead of the video a movie's sound lies in its file,
// so that the sound media read far enough ahead.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/moviefile/movie_data.h"

namespace movielib::core::moviefile {

struct InterleaveProbe {
  std::int32_t durationMs = 0;
  std::int32_t movieTimeScale = 0;
  // File offsets at a movie time; -1 where not known.
  std::function<std::int64_t(std::int32_t movieTime)> soundOffsetAt;
  std::function<std::int64_t(std::int32_t movieTime)> videoOffsetAt;
};

// The buffer-ahead time in milliseconds to give each sound medium, or
// nothing (a movie shorter than 5 s, too few offsets known, a zero byte
// rate, or the data refusing the hint of the whole file's extent, whose
// error goes to *hintError when given). Rates are products of 64-bit
// values, so files past 2 MB do not overflow them.
std::optional<std::int32_t> PlanSoundInterleave(const InterleaveProbe& probe, MovieData& data,
                                                std::int16_t* hintError = nullptr);

}  // namespace movielib::core::moviefile
