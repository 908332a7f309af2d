// Stepping a medium's samples by its key samples (sync samples that are
// shown), as video and sprite media answer the movie's key-frame stepping:
// both count alike over the same table.
#pragma once

#include <cstdint>
#include <span>

#include "movie/media_record.h"

namespace cincore {

// The start time of a key sample counted from the one at t, or -1 when
// there is none. rows are the samples, then the end row.
// - n <= 0: the nearest key sample at or before the sample at t counts as
//   the first; n = 0 gives it, n < 0 the |n|-th going back (or the earliest
//   there is).
// - n >= 1: from a time exactly on a key sample's start, n key samples are
//   counted going forward, that one the first (n = 1 gives that start); from
//   any other time n - 1 are counted from the first key sample after the
//   sample at t (n = 1 and n = 2 both give that one). The last one counted,
//   or the last there is, gives the answer.
std::int32_t StepKeySamples(std::span<const SampleEntry> rows, std::int32_t t, std::int32_t n);

}  // namespace cincore
