/*
 * Checks NewCandidateWins against one table of held and new candidates, for a user language of 1
 * and a 16-bit screen. Also checks QualityBitForDepth at depths on its steps and between them.
 */
#include "core/moviefile/track_selection.h"

#include <gtest/gtest.h>

namespace movielib::core::moviefile {
namespace {

// Every candidate is video, and NewCandidateWins never reads the kind, so only the other five
// fields vary from case to case.
TrackCandidate Candidate(std::uint32_t id, std::int16_t layer, std::int16_t group, std::uint16_t language,
                         std::uint16_t quality) {
  TrackCandidate candidate;
  candidate.kind = MediaKind::kVideo;
  candidate.trackId = id;
  candidate.layer = layer;
  candidate.alternateGroup = group;
  candidate.language = language;
  candidate.quality = quality;
  return candidate;
}

TEST(NewCandidateWins, LayerThenLanguageThenQualityThenTrackId) {
  // Language 1 counts as the user's. Depth 16 makes 16 the quality bit, so quality 16 suits the
  // screen and quality 8 does not.
  SelectionPreferences french;
  french.userLanguage = 1;
  french.screenDepth = 16;
  struct Case {
    const char* name;
    TrackCandidate held, candidate;
    bool wins;
  } cases[] = {
      {"lower layer wins", Candidate(5, 1, 0, 0, 0), Candidate(1, 0, 0, 0, 0), true},
      {"higher layer loses", Candidate(1, 0, 0, 0, 0), Candidate(5, 1, 0, 0, 0), false},
      {"the user's language wins in a group", Candidate(5, 0, 3, 0, 0), Candidate(1, 0, 3, 1, 0), true},
      {"another language loses in a group", Candidate(1, 0, 3, 1, 0), Candidate(5, 0, 3, 0, 0), false},
      {"language does not count outside a group", Candidate(5, 0, 0, 0, 0), Candidate(1, 0, 0, 1, 0), false},
      {"language does not count across groups", Candidate(5, 0, 2, 0, 0), Candidate(1, 0, 3, 1, 0), false},
      {"equal languages: the higher id", Candidate(1, 0, 3, 1, 0), Candidate(2, 0, 3, 1, 0), true},
      {"equal languages: not the lower id", Candidate(2, 0, 3, 1, 0), Candidate(1, 0, 3, 1, 0), false},
      {"quality for the screen wins", Candidate(5, 0, 3, 0, 8), Candidate(1, 0, 3, 0, 16), true},
      {"quality for another screen loses", Candidate(1, 0, 3, 0, 16), Candidate(5, 0, 3, 0, 8), false},
      {"a tie goes to the new one", Candidate(4, 0, 0, 0, 0), Candidate(4, 0, 0, 0, 0), true},
  };
  // Each case's name goes into the failure message, so a failing row can be found by name.
  for (const Case& c : cases) EXPECT_EQ(NewCandidateWins(c.held, c.candidate, french), c.wins) << c.name;
}

TEST(QualityBitForDepth, OneBitPerDepthUpTo16AndOneAbove) {
  // 15 lies between steps and rounds up to 16. 24 and 32 both lie above 16 and give 32.
  const std::pair<int, std::uint16_t> cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 8}, {15, 16}, {16, 16}, {24, 32}, {32, 32}};
  for (const auto& [depth, bit] : cases) EXPECT_EQ(QualityBitForDepth(depth), bit) << depth;
}

}  // namespace
}  // namespace movielib::core::moviefile
