// Choosing one track of each media kind: every sound track is kept; for the
// other kinds a new candidate competes with the one held.
#pragma once

#include <cstdint>
#include <vector>

#include "core/moviefile/unzeroed_allocator.h"

namespace movielib::core::moviefile {

// A track's atom copied from the file, filled by the read that makes it.
using AtomBytes = std::vector<std::uint8_t, UnzeroedAllocator<std::uint8_t>>;

enum class MediaKind : std::uint32_t { kNone = 0, kSound = 1, kVideo = 2, kText = 3, kMpeg = 4, kMusic = 5, kSprite = 6 };

// The kind a handler's component subtype gives; kNone for any other.
MediaKind MediaKindOfSubtype(std::uint32_t subtype);

enum TrackHeaderFlags : std::uint32_t {
  kTrackEnabled = 0x1,
  kTrackInMovie = 0x2,
};

struct TrackCandidate {
  MediaKind kind = MediaKind::kNone;
  std::uint32_t trackId = 0;
  std::int16_t layer = 0;
  std::int16_t alternateGroup = 0;
  AtomBytes trackAtoms;  // the 'trak' atom's data, sizes native
  std::uint16_t language = 0;
  std::uint16_t quality = 0;
  std::uint32_t flags = 0;  // of 'tkhd'
};

struct SelectionPreferences {
  std::uint16_t userLanguage = 0;
  int screenDepth = 16;
  // The [Override 32] `dref` setting is not "no": tracks whose data lies
  // in another file are dropped.
  bool dropTracksWithDataElsewhere = true;
};

// The quality bit that suits a screen of that depth: 1, 2, 4, 8 or 16 for
// depths up to 16, 32 above.
std::uint16_t QualityBitForDepth(int depth);

// Whether the new candidate takes the held one's slot: the lower layer
// wins; at equal layers in the same non-zero alternate group, the one in
// the user's language, else the one whose quality suits the screen; in
// every other case (and on a tie) the new one, unless the held one has the
// higher track id.
bool NewCandidateWins(const TrackCandidate& held, const TrackCandidate& candidate,
                      const SelectionPreferences& preferences);

}  // namespace movielib::core::moviefile
