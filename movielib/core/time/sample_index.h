// Finding a medium's sample by time. A table of N samples has N + 1 rows,
// the last being the end row; indices are 1-based. The search starts from
// the medium's current sample and scans linearly while the time lies within
// the search window of it (the span the clock covers in 3 s), and
// interpolates otherwise, so steady playback costs a few comparisons.
#pragma once

#include <cstdint>
#include <span>

#include "movie/media_record.h"

namespace cincore {

// The time of row i; below 1 gives row 1, above the count the end row. 0
// for an empty table.
std::int32_t SampleTimeAt(std::span<const SampleEntry> table, std::int32_t i);
// From row i, the last of the following rows that start at the same time
// (and are still within the table).
std::int32_t LastSameTime(std::span<const SampleEntry> table, std::int32_t i);
// The sample whose span holds t: the last row not after t, moved forward
// over rows that start at the same time. 0 for a table without samples.
std::int32_t SampleIndexAtTime(std::span<const SampleEntry> table, std::int32_t currentSample,
                               std::int32_t searchWindow, std::int32_t t);
// The sample to show at t: steps back over rows that are not displayable.
std::int32_t DisplayableSampleAtTime(std::span<const SampleEntry> table, std::int32_t currentSample,
                                     std::int32_t searchWindow, std::int32_t t);

}  // namespace cincore
