// Preloading a track's samples: the 'load' atom names a range of movie
// time whose samples are read once, when the movie opens, into one block,
// and served from there afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "movie/media_record.h"

namespace cincore {

struct PreloadRange {
  std::int32_t start = 0;
  std::int32_t duration = 0;
  std::uint32_t flags = 0;
};

// The track's 'load' range, when it has one.
std::optional<PreloadRange> FindPreloadRange(std::span<std::uint8_t> trackAtoms);

// Reads the samples with a description that start in the range into the
// block: the range is [start, start + duration), or the whole media when
// start is -1 and flags bit 0 or 1 is set; an empty range is widened by one
// unit. The answer has one address per sample row (null where the sample
// is not preloaded or its read failed).
std::vector<const std::uint8_t*> PreloadSamples(const PreloadRange& load, std::span<const SampleEntry> rows,
                                                std::int32_t mediaDuration, std::uint32_t dataHandlerRecord,
                                                std::vector<std::uint8_t>* block);

}  // namespace cincore
