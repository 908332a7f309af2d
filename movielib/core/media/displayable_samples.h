// Stepping, numbering and counting a medium's samples by the ones that are
// shown (rows without kSampleNotDisplayable), as text and sprite media
// answer the movie's frame routines. A group summary per 128 rows lets a
// count skip whole groups.
#pragma once

#include <cstdint>
#include <span>

#include "movie/media_record.h"

namespace cincore {

struct MovieRecord;

struct DisplayableSamples {
  std::span<const SampleEntry> rows;           // the samples, then the end row
  std::span<const std::uint8_t> frameSummary;  // displayable rows per group of 128
  std::uint32_t displayableCount = 0;
  MovieRecord* movie = nullptr;
};

// The start time of the n-th displayable sample from the one at t (n < 0
// backward; past the last sample, the end row).
std::int32_t StepDisplayableSamples(const DisplayableSamples& media, std::int32_t t, std::int32_t n);
// The number of the displayable sample at t among the displayable ones.
std::int32_t DisplayableFrameNumber(const DisplayableSamples& media, std::int32_t t);
// The displayable samples in [start, start + duration); start -1 counts
// them all; -1 with -2015 or -2014 recorded on the movie for a range
// outside it.
std::int32_t CountDisplayableFrames(const DisplayableSamples& media, std::int32_t start, std::int32_t duration);

// Displayable rows from a through b (counted from 1), whole groups of 128
// from the summary (displayable rows per group).
std::int32_t CountDisplayableRows(std::span<const SampleEntry> rows, std::span<const std::uint8_t> summary,
                                  std::int32_t a, std::int32_t b);

// The bytes of the samples from the first one starting at or after start
// to the one at end (rows with their sizes).
std::int32_t SampleBytesInRange(std::span<const SampleEntry> rows, std::int32_t start, std::int32_t end);

}  // namespace cincore
