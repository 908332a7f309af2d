/*
 * Maps a handler's component subtype to a media kind and decides which of two candidate tracks of
 * a kind keeps the slot. NewCandidateWins compares layers first. Inside a shared non-zero
 * alternate group it then compares the user's language and the quality bit that QualityBitForDepth
 * picks for the screen. Track ids settle what is left.
 */
#include "core/moviefile/track_selection.h"

#include "core/moviefile/four_cc.h"

namespace movielib::core::moviefile {

MediaKind MediaKindOfSubtype(std::uint32_t subtype) {
  switch (subtype) {
    case FourCC("soun"): return MediaKind::kSound;
    case FourCC("vide"): return MediaKind::kVideo;
    case FourCC("text"): return MediaKind::kText;
    case FourCC("MPEG"): return MediaKind::kMpeg;
    case FourCC("musi"): return MediaKind::kMusic;
    case FourCC("sprt"): return MediaKind::kSprite;
    default: return MediaKind::kNone;
  }
}

// Rounds the depth up to the next step: depth 15 gives 16, depth 24 gives 32, and a zero or
// negative depth gives 1.
std::uint16_t QualityBitForDepth(int depth) {
  if (depth <= 1) return 1;
  if (depth <= 2) return 2;
  if (depth <= 4) return 4;
  if (depth <= 8) return 8;
  if (depth <= 16) return 16;
  return 32;
}

bool NewCandidateWins(const TrackCandidate& held, const TrackCandidate& candidate,
                      const SelectionPreferences& preferences) {
  if (candidate.layer != held.layer) return candidate.layer < held.layer;
  if (candidate.alternateGroup != 0 && candidate.alternateGroup == held.alternateGroup) {
    const bool candidateSpeaks = candidate.language == preferences.userLanguage;
    const bool heldSpeaks = held.language == preferences.userLanguage;
    if (candidateSpeaks != heldSpeaks) return candidateSpeaks;
    const std::uint16_t bit = QualityBitForDepth(preferences.screenDepth);
    const bool candidateSuits = (candidate.quality & bit) != 0;
    const bool heldSuits = (held.quality & bit) != 0;
    if (candidateSuits != heldSuits) return candidateSuits;
  }
  // This is reached across groups, in group 0, or when language and quality are equal. Held 4
  // against new 4 gives true, and held 5 against new 1 gives false.
  return held.trackId <= candidate.trackId;
}

}  // namespace movielib::core::moviefile
