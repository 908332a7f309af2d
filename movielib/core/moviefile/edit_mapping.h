// Mapping a media's sample table from media time to movie time through the
// track's edit list.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/moviefile/edit_plan.h"
#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {

// The table's rows but the last are the samples in media time; they are
// replaced by the rows the edits show, in movie time, closed by an end row
// at the movie's duration. Refused (-2010, the table unchanged) when a time
// scale or a non-empty edit's rate is 0; -108 when the new table would be
// larger than kMaxSampleEntries.
std::int16_t MapSamplesThroughEdits(SampleTable& table, std::span<const Edit> edits, std::int32_t mediaTimeScale,
                                    std::int32_t movieTimeScale, std::int32_t movieDuration);

// The steps of the mapping, for a builder that lays its rows down itself.

// -2010 when a time scale or a non-empty edit's rate is 0 (nothing is
// divided by them then).
std::int16_t CheckEditRates(std::span<const Edit> edits, std::int32_t mediaTimeScale, std::int32_t movieTimeScale);

// One edit over the whole movie from media time 0: the rows stay as they
// are and only their times change, each to MovieTimeOf(time, factor)
// (time_factor.h).
bool IsWholeMovieEdit(std::span<const Edit> edits, std::int32_t movieDuration);

// Appends the plan's rows and the end row to `mapped`; returns the largest
// size among the rows appended that have a description.
std::uint32_t WriteMappedRows(std::span<const SampleEntry> samples, const EditPlan& plan, std::int32_t movieDuration,
                              SampleRows& mapped);

}  // namespace movielib::core::moviefile
