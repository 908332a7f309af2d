// Building a track's sample table from its tables: sizes from 'stsz',
// offsets and descriptions from 'stsc' and 'stco', times from 'stts', sync
// samples from 'stss', then the edits.
#pragma once

#include <cstdint>

#include "core/moviefile/sample_table.h"
#include "core/moviefile/track_tables.h"

namespace movielib::core::moviefile {

// -2010 when a required table is missing, the description count is over
// 32,767, a table's count is more than its atom holds, a time scale or an
// edit rate is 0, or not every sample gets a time; -108 when the table
// would be larger than kMaxSampleEntries. Description ids that name no
// description of the track become 0 (nothing to show). fileSize is the
// length of the file the samples lie in: samples of one uniform size that
// could not all fit in it, and a sample larger than it, are refused
// (-2010), so a few bytes claiming billions of samples, or one sample of
// gigabytes, cost nothing.
std::int16_t BuildSampleTable(const TrackTables& tables, std::int32_t movieTimeScale, std::int32_t movieDuration,
                              std::uint32_t fileSize, SampleTable* table);

}  // namespace movielib::core::moviefile
