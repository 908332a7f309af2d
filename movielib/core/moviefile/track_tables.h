// The atoms of one track that its media loaders read, found in the track's
// copied atom tree (sizes native, contents big-endian), with every count
// checked against the bytes its atom holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/moviefile/sample_table.h"

namespace movielib::core::moviefile {

using AtomData = std::span<const std::uint8_t>;

struct TrackTables {
  AtomData tkhd, mdhd, stsd, stts, stss, stsc, stsz, stco, elst;
  bool hasTkhd = false, hasMdhd = false, hasStsd = false, hasStts = false, hasStss = false, hasStsc = false,
       hasStsz = false, hasStco = false, hasElst = false;
};

// Walks the track ('tkhd', 'edts'/'elst', 'mdia' with 'mdhd' and 'minf'/'stbl'
// with its tables). -2048 when the copy cannot be walked; 0 otherwise (the
// flags say what was found).
std::int16_t FindTrackTables(std::span<std::uint8_t> trackAtoms, TrackTables* tables);

struct MediaHeader {
  std::int32_t timeScale = 0;
  std::int32_t duration = 0;
  std::uint16_t language = 0;
  std::uint16_t quality = 0;
};
// false when 'mdhd' is shorter than its 24 bytes.
bool ReadMediaHeader(AtomData mdhd, MediaHeader* header);

// The edits of 'elst'; false when its count is more than the atom holds.
bool ReadEditList(AtomData elst, std::vector<Edit>* edits);

// The sample descriptions of 'stsd', each stepped over by its own size;
// false when the count is above 32,767 or a description's size is below 8
// or reaches past the atom.
bool ReadSampleDescriptions(AtomData stsd, std::vector<AtomData>* descriptions);

}  // namespace movielib::core::moviefile
