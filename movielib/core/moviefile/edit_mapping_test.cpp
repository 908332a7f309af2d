/*
 * Tests MapSamplesThroughEdits against a fixed four-sample table. One table of cases pairs edit
 * lists with the rows each should yield: whole-movie rescaling, empty edits, early ends, edits
 * between sync samples, and samples dropped at an edit's end. Other tests check that zero rates
 * and scales are refused with the table untouched, and that a plan past the row bound fails
 * instead of growing the table.
 */
#include "core/moviefile/edit_mapping.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/moviefile/movie_file_errors.h"

namespace movielib::core::moviefile {
namespace {

// Four samples at media times 0, 100, 200 and 300 (sync at 0 and 200),
// ending at 400.
SampleTable FourSamples() {
  SampleTable table;
  for (std::int32_t i = 0; i < 4; ++i) {
    const auto flags = static_cast<std::uint16_t>(i % 2 == 0 ? kSampleSync : 0);
    // Time is i x 100, offset 1000 + i marks which sample a mapped row came from, and even samples
    // are sync.
    table.entries.push_back({i * 100, 1, flags, static_cast<std::uint32_t>(1000 + i), 10});
  }
  // The end row that MapSamplesThroughEdits leaves out of the samples it maps.
  table.entries.push_back({400, 0, kSampleEnd, 0, 0});
  return table;
}

// Only time, offset and flags are compared, so sizes and description indexes of the mapped rows
// are not checked.
struct Row {
  std::int32_t time;
  std::uint32_t offset;  // which sample (1000 + n), 0 for made rows
  std::uint16_t flags;
  bool operator==(const Row&) const = default;
};

// Lets gtest print mismatched rows readably.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << row.time << ", " << row.offset << ", " << row.flags << "}";
}

TEST(MapSamplesThroughEdits, MapsEachEditListAsPlayersShowIt) {
  // In "ending early", the edit from media 250 begins at sample 2 (time 200), placed at 0. Sample
  // 3 lands at 300 - 250 = 50. The gap row follows at 150. In "left out", sample 1 would land at
  // 100, the edit's end, so it is dropped.
  constexpr std::uint16_t S = kSampleSync, N = kSampleNotShown, E = kSampleEnd;
  struct Case {
    const char* name;
    std::vector<Edit> edits;
    std::int32_t mediaScale, movieScale, movieDuration;
    std::vector<Row> rows;
  } cases[] = {
      {"one edit over the whole movie changes nothing", {{400, 0, 0x10000}}, 600, 600, 400,
       {{0, 1000, S}, {100, 1001, 0}, {200, 1002, S}, {300, 1003, 0}, {400, 0, E}}},
      {"one whole edit rescales", {{200, 0, 0x10000}}, 1200, 600, 200,
       {{0, 1000, S}, {50, 1001, 0}, {100, 1002, S}, {150, 1003, 0}, {200, 0, E}}},
      {"one whole edit at double rate", {{200, 0, 0x20000}}, 600, 600, 200,
       {{0, 1000, S}, {50, 1001, 0}, {100, 1002, S}, {150, 1003, 0}, {200, 0, E}}},
      {"an empty edit first", {{100, -1, 0x10000}, {900, 0, 0x10000}}, 600, 600, 1000,
       {{0, 0, N}, {100, 1000, S}, {200, 1001, 0}, {300, 1002, S}, {400, 1003, 0}, {1000, 0, E}}},
      {"an edit from a sync sample, ending early", {{150, 250, 0x10000}}, 600, 600, 1000,
       {{0, 1002, S}, {50, 1003, 0}, {150, 0, N}, {1000, 0, E}}},
      {"an edit between sync samples decodes from the one before", {{1000, 150, 0x10000}}, 600, 600, 1000,
       {{0, 1000, S | N}, {0, 1001, 0}, {50, 1002, S}, {150, 1003, 0}, {1000, 0, E}}},
      {"samples starting at the edit's end are left out", {{100, 0, 0x10000}, {100, 0, 0x10000}}, 600, 600, 1000,
       {{0, 1000, S}, {100, 1000, S}, {200, 0, N}, {1000, 0, E}}},
  };
  // Each case starts from a fresh table because a successful mapping replaces the rows.
  for (const Case& c : cases) {
    SampleTable table = FourSamples();
    ASSERT_EQ(MapSamplesThroughEdits(table, c.edits, c.mediaScale, c.movieScale, c.movieDuration), 0) << c.name;
    std::vector<Row> rows;
    for (const SampleEntry& entry : table.entries) rows.push_back({entry.time, entry.offset, entry.flags});
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST(MapSamplesThroughEdits, ZeroRatesAndScalesAreRefusedNotDividedBy) {
  const std::vector<Edit> zeroRate = {{100, 0, 0}};
  const std::vector<Edit> fine = {{100, 0, 0x10000}};
  const std::vector<Edit> emptyWithZeroRate = {{100, -1, 0}};
  SampleTable table = FourSamples();
  // Each of the three refusals must return before the table is touched.
  EXPECT_EQ(MapSamplesThroughEdits(table, zeroRate, 600, 600, 100), kNotAMovie);
  EXPECT_EQ(MapSamplesThroughEdits(table, fine, 0, 600, 100), kNotAMovie);
  EXPECT_EQ(MapSamplesThroughEdits(table, fine, 600, 0, 100), kNotAMovie);
  // Five rows and an unchanged media time show that no refusal rewrote the table.
  EXPECT_EQ(table.entries.size(), 5u);
  EXPECT_EQ(table.entries[3].time, 300);
  // An empty edit plays nothing, so its rate does not matter.
  EXPECT_EQ(MapSamplesThroughEdits(table, emptyWithZeroRate, 600, 600, 100), 0);
}

TEST(MapSamplesThroughEdits, ManyEditsOverManySamplesAreBoundedNotGrownWithoutEnd) {
  SampleTable table;
  const std::uint32_t samples = 1 << 16;
  // Every sample is sync and one unit long, so each edit shows all 65,536 samples with no extra
  // decode rows.
  for (std::uint32_t i = 0; i < samples; ++i) table.entries.push_back({static_cast<std::int32_t>(i), 1, kSampleSync, 0, 1});
  table.entries.push_back({static_cast<std::int32_t>(samples), 0, kSampleEnd, 0, 0});
  // Each edit shows every sample again: 512 x 65,536 rows is past the bound.
  const std::vector<Edit> edits(512, Edit{static_cast<std::int32_t>(samples), 0, 0x10000});
  // The plan is refused while it is being counted, before any row is copied.
  EXPECT_EQ(MapSamplesThroughEdits(table, edits, 1, 1, 512 * samples), kNoMemory);
  // The original samples plus end row remain after the refusal.
  EXPECT_EQ(table.entries.size(), samples + 1);
}

}  // namespace
}  // namespace movielib::core::moviefile
