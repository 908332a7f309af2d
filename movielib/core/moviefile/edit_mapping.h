// Mapping a media's sample table from media time to movie time through the
// track's edit list.
#pragma once

#include <cstdint>
#include <span>

#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {

// The table's rows but the last are the samples in media time; they are
// replaced by the rows the edits show, in movie time, closed by an end row
// at the movie's duration. Refused (-2010, the table unchanged) when a time
// scale or a non-empty edit's rate is 0; -108 when the new table would be
// larger than kMaxSampleEntries.
std::int16_t MapSamplesThroughEdits(SampleTable& table, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                                    std::int32_t movieTimeScale, std::int32_t movieDuration);

}  // namespace movielib::core::moviefile
