/*
 * Tests BuildSampleTable in two ways: movies written by moview's writer and read back through
 * ReadMovieAtoms and FindTrackTables, and hand-made atom bytes in Tables passed straight to the
 * builder. Each case builds a SampleTable and checks its rows (time, offset, size, description and
 * flags), the end row, the frame count and summaries, the largest sample size, or the refusal code
 * for bad tables. EveryLaneWidth builds the same input at eight, four and one lanes and requires
 * identical tables, so row-laying paths of every width are held to one result.
 */
#include "core/moviefile/sample_table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/sample_row_lanes.h"
#include "movie_atom_writer.h"

namespace movielib::core::moviefile {
namespace {

using moview::Bytes;

// The chosen video track of a written movie, with its tables found.
struct WrittenTrack {
  Bytes file;
  MovieAtomContents contents;
  TrackTables tables;
};

void ReadVideo(const moview::Movie& movie, WrittenTrack* written) {
  // The written bytes are kept in the WrittenTrack so a test can compare the bytes at each row's
  // offset and size against the samples it wrote.
  written->file = moview::WriteMovieAtomFile(movie);
  MemoryMovieData data(written->file);
  ASSERT_EQ(ReadMovieAtoms(data, 0, {}, &written->contents), 0);
  ASSERT_TRUE(written->contents.video);
  ASSERT_EQ(FindTrackTables(written->contents.video->trackAtoms, &written->tables), 0);
}

// Seven samples in chunks of two, with descriptions 1,1,1,2,2,3,1 and sync samples 0 and 3. Sample
// i has 5 + 3i bytes, all equal to 0x10 + i, so a row pointing at the wrong sample fails the
// memcmp. The durations sum to 10+10+20+20+20+5+15 = 100, the movie duration the first test
// passes.
moview::Track ThreeDescriptions() {
  moview::Track track;
  track.descriptions = {moview::ImageDescription("raw ", 2, 2, 8), moview::ImageDescription("rle ", 2, 2, 8),
                        moview::ImageDescription("jpeg", 2, 2, 24)};
  track.samplesPerChunk = 2;
  const std::uint16_t descriptions[] = {1, 1, 1, 2, 2, 3, 1};
  const std::uint32_t durations[] = {10, 10, 20, 20, 20, 5, 15};
  for (std::size_t i = 0; i < 7; ++i) {
    Bytes data(5 + i * 3, static_cast<std::uint8_t>(0x10 + i));
    track.samples.push_back({data, durations[i], i == 0 || i == 3, descriptions[i]});
  }
  return track;
}

TEST(BuildSampleTable, EveryRowPointsAtItsSampleWithItsTimeDescriptionAndFlags) {
  moview::Movie movie;
  movie.tracks.push_back(ThreeDescriptions());
  WrittenTrack written;
  ReadVideo(movie, &written);
  SampleTable table;
  // A movie duration of 100 equals the summed durations, so the end row lands at 100.
  ASSERT_EQ(BuildSampleTable(written.tables, 600, 100, written.contents.fileSize, &table), 0);
  const moview::Track& track = movie.tracks[0];
  ASSERT_EQ(table.entries.size(), 8u);
  std::int32_t time = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    const SampleEntry& row = table.entries[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(row.time, time);
    EXPECT_EQ(row.descriptionIndex, track.samples[i].description);
    EXPECT_EQ(row.flags, track.samples[i].sync ? kSampleSync : 0);
    ASSERT_EQ(row.size, track.samples[i].data.size());
    ASSERT_LE(row.offset + row.size, written.file.size());
    EXPECT_EQ(0, std::memcmp(&written.file[row.offset], track.samples[i].data.data(), row.size));
    time += static_cast<std::int32_t>(track.samples[i].duration);
  }
  EXPECT_EQ(table.entries[7].time, 100);
  EXPECT_EQ(table.entries[7].flags, kSampleEnd);
  EXPECT_EQ(table.frameCount, 7u);
  // Seven rows fit in one 128-row block, so there is one summary byte, holding 7 because every row
  // is shown.
  ASSERT_EQ(table.frameSummaries.size(), 1u);
  EXPECT_EQ(table.frameSummaries[0], 7);
  // The largest of the sizes 5, 8, ..., 23 is sample 6's: 5 + 3 * 6 = 23.
  EXPECT_EQ(table.largestSampleSize, 23u);
}

TEST(BuildSampleTable, WithoutSyncTableEverySampleIsSyncAndEditsApply) {
  moview::Movie movie;
  moview::Track track;
  track.timeScale = 1200;
  track.descriptions = {moview::ImageDescription("raw ", 2, 2, 8)};
  for (int i = 0; i < 4; ++i) track.samples.push_back({Bytes(4, 1), 100});
  // An empty edit of 50 movie units, then 200 units from media time 0; the movie duration of 250
  // passed below is their sum.
  track.edits = std::vector<moview::Edit>{{50, -1}, {200, 0}};
  movie.tracks.push_back(track);
  WrittenTrack written;
  ReadVideo(movie, &written);
  EXPECT_FALSE(written.tables.hasStss);
  SampleTable table;
  // Media scale 1200 against movie scale 600 halves each 100-unit duration to 50. Row 0 is the
  // made row for the empty edit, at 0 and not shown; the four samples follow at 50, 100, 150 and
  // 200, and the end row is at 250. With no 'stss', every sample row is a sync sample.
  ASSERT_EQ(BuildSampleTable(written.tables, 600, 250, written.contents.fileSize, &table), 0);
  const std::int32_t times[] = {0, 50, 100, 150, 200, 250};
  const std::uint16_t flags[] = {kSampleNotShown, kSampleSync, kSampleSync, kSampleSync, kSampleSync, kSampleEnd};
  ASSERT_EQ(table.entries.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(table.entries[i].time, times[i]) << i;
    EXPECT_EQ(table.entries[i].flags, flags[i]) << i;
  }
  // Four frames: the made row for the empty edit is not counted.
  EXPECT_EQ(table.frameCount, 4u);
}

// Hand-made tables for the cases a writer of sound files would not make.
struct Tables {
  // The builder needs 'tkhd' only to be present; 84 zero bytes stand for it.
  Bytes tkhd = Bytes(84, 0);
  Bytes mdhd;
  Bytes stsd;
  Bytes stts;
  Bytes stsc;
  Bytes stsz;
  Bytes stco;
  std::optional<Bytes> stss;
  std::optional<Bytes> elst;
  std::uint32_t fileSize = 0xFFFFFFFF;

  Tables() {
    // Word 3 is the media time scale (600, which the zero-scale case sets to 0); 400 is the media
    // duration.
    mdhd = Words({0, 0, 0, 600, 400, 0});
    stsd = Words({0, 1});
    const Bytes description = moview::ImageDescription("raw ", 2, 2, 8);
    stsd.insert(stsd.end(), description.begin(), description.end());
    // One time run of 4 samples of 100 units gives times 0, 100, 200 and 300, ending at the
    // default movie duration of 400.
    stts = Words({0, 1, 4, 100});
    // One run: from chunk 1, two samples a chunk, description 1.
    stsc = Words({0, 1, 1, 2, 1});
    // A uniform size of 10 for 4 samples, with no size list.
    stsz = Words({0, 10, 4});
    // Two chunks, so the rows lie at 1000, 1010, 2000 and 2010.
    stco = Words({0, 2, 1000, 2000});
  }

  // Each word is written big-endian, as the atoms hold them.
  static Bytes Words(std::initializer_list<std::uint32_t> words) {
    Bytes out;
    for (std::uint32_t w : words)
      for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(w >> shift));
    return out;
  }

  // With the defaults the movie and media share scale 600 and no 'elst' is given, so the builder
  // makes one edit over the whole 400 units.
  std::int16_t Build(SampleTable* table, std::int32_t movieTimeScale = 600, std::int32_t movieDuration = 400) const {
    TrackTables t;
    t.tkhd = tkhd, t.mdhd = mdhd, t.stsd = stsd, t.stts = stts, t.stsc = stsc, t.stsz = stsz, t.stco = stco;
    t.hasTkhd = t.hasMdhd = t.hasStsd = t.hasStts = t.hasStsc = t.hasStsz = t.hasStco = true;
    if (stss) {
      t.stss = *stss;
      t.hasStss = true;
    }
    if (elst) {
      t.elst = *elst;
      t.hasElst = true;
    }
    return BuildSampleTable(t, movieTimeScale, movieDuration, fileSize, table);
  }
};

TEST(BuildSampleTable, HandMadeTablesBuildAsWritten) {
  SampleTable table;
  ASSERT_EQ(Tables().Build(&table), 0);
  const std::uint32_t offsets[] = {1000, 1010, 2000, 2010};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.entries[i].offset, offsets[i]) << i;
}

TEST(BuildSampleTable, CountsAreBoundedByTheirAtomsAndTheChunkTable) {
  struct Case {
    const char* name;
    void (*change)(Tables&);
    std::int16_t result;
  } cases[] = {
      // 0xFFFFFFFF samples plus the end row is not 0 rows.
      {"uniform size, every count", [](Tables& t) { t.stsz = Tables::Words({0, 1, 0xFFFFFFFF}); }, kNoMemory},
      // Samples of one size must fit in the file they lie in.
      {"more samples than the file holds", [](Tables& t) { t.fileSize = 39; }, kNotAMovie},
      {"as many as the file holds", [](Tables& t) { t.fileSize = 40; }, 0},
      // Neither can one sample of its own size be larger than the file.
      {"a sample larger than the file",
       [](Tables& t) { t.stsz = Tables::Words({0, 0, 4, 10, 10, 0xFFFFFFFF, 10}), t.fileSize = 5000; }, kNotAMovie},
      {"a sample the size of the file",
       [](Tables& t) { t.stsz = Tables::Words({0, 0, 4, 10, 10, 5000, 10}), t.fileSize = 5000; }, 0},
      {"sizes missing", [](Tables& t) { t.stsz = Tables::Words({0, 0, 4, 1, 2}); }, kNotAMovie},
      {"time runs past the atom", [](Tables& t) { t.stts = Tables::Words({0, 5, 4, 100}); }, kNotAMovie},
      {"times for too few samples", [](Tables& t) { t.stts = Tables::Words({0, 1, 3, 100}); }, kNotAMovie},
      {"chunk runs past the atom", [](Tables& t) { t.stsc = Tables::Words({0, 2, 1, 2, 1}); }, kNotAMovie},
      {"chunk offsets past the atom", [](Tables& t) { t.stco = Tables::Words({0, 3, 1000, 2000}); }, kNotAMovie},
      {"too many descriptions", [](Tables& t) { t.stsd = Tables::Words({0, 32768}); }, kNotAMovie},
      {"a description past its atom", [](Tables& t) { t.stsd = Tables::Words({0, 1, 90, 0}); }, kNotAMovie},
      {"zero media time scale", [](Tables& t) { t.mdhd = Tables::Words({0, 0, 0, 0, 400, 0}); }, kNotAMovie},
      {"an edit at rate 0", [](Tables& t) { t.elst = Tables::Words({0, 1, 400, 0, 0}); }, kNotAMovie},
      {"edits past the atom", [](Tables& t) { t.elst = Tables::Words({0, 2, 400, 0, 0x10000}); }, kNotAMovie},
      {"times past 32 bits", [](Tables& t) { t.stts = Tables::Words({0, 1, 4, 0x7FFFFFFF}); }, kNotAMovie},
  };
  for (const Case& c : cases) {
    Tables tables;
    c.change(tables);
    SampleTable table;
    EXPECT_EQ(tables.Build(&table), c.result) << c.name;
  }
}

TEST(BuildSampleTable, ChunkRunsNeverReachPastTheChunkTable) {
  SampleTable table;
  Tables tables;
  // The second run names chunks 5 on, of which 'stco' lists none; a run at
  // chunk 0 counts from chunk 1; a huge run fills only the samples there are.
  tables.stsc = Tables::Words({0, 2, 0, 1, 1, 5, 0xFFFFFFFF, 1});
  ASSERT_EQ(tables.Build(&table), 0);
  EXPECT_EQ(table.entries[0].offset, 1000u);
  EXPECT_EQ(table.entries[1].offset, 2000u);
  // Rows that no chunk places still get their uniform size and their time (100 * i) from the other
  // tables.
  for (int i : {2, 3}) {  // never placed
    EXPECT_EQ(table.entries[i].offset, 0u) << i;
    EXPECT_EQ(table.entries[i].descriptionIndex, 0) << i;
    EXPECT_EQ(table.entries[i].size, 10u) << i;
    EXPECT_EQ(table.entries[i].time, 100 * i) << i;
  }

  // One run with a huge per-chunk count puts all four samples in chunk 1, so sample 3 is at 1000 +
  // 3 * 10.
  tables.stsc = Tables::Words({0, 1, 1, 0xFFFFFFFF, 1});
  ASSERT_EQ(tables.Build(&table), 0);
  EXPECT_EQ(table.entries[3].offset, 1030u);

  // Runs out of order cover nothing, and no run reads a chunk twice.
  tables.stsc = Tables::Words({0, 2, 2, 1, 1, 1, 1, 1});
  ASSERT_EQ(tables.Build(&table), 0);
  EXPECT_EQ(table.entries[0].offset, 1000u);
  EXPECT_EQ(table.entries[1].offset, 2000u);
}

TEST(BuildSampleTable, OffsetsPastThirtyTwoBitsAreHeldAtTheLast) {
  // Chunks of four and more samples, laid down four rows at a time where
  // the processor can: an offset that passes 32 bits is held at
  // 0xFFFFFFFF, and the chunks after it start from their own offsets.
  constexpr std::uint32_t kHeld = 0xFFFFFFFF;
  const struct {
    const char* name;
    Bytes stsz, stsc, stco;
    std::vector<std::uint32_t> offsets;
  } cases[] = {
      {"a chunk that runs past the end",
       Tables::Words({0, 0, 8, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40}), Tables::Words({0, 1, 1, 8, 1}),
       Tables::Words({0, 1, 0xFFFFFF00}),
       {0xFFFFFF00, 0xFFFFFF40, 0xFFFFFF80, 0xFFFFFFC0, kHeld, kHeld, kHeld, kHeld}},
      {"huge samples from a low offset",
       Tables::Words({0, 0, 4, 0x80000000, 0x80000000, 0x10, 0x10}), Tables::Words({0, 1, 1, 4, 1}),
       Tables::Words({0, 1, 1000}), {1000, 0x800003E8, kHeld, kHeld}},
      {"only the middle chunk passes the end",
       Tables::Words({0, 0x10, 12}), Tables::Words({0, 1, 1, 4, 1}), Tables::Words({0, 3, 1000, 0xFFFFFFE0, 2000}),
       {1000, 1016, 1032, 1048, 0xFFFFFFE0, 0xFFFFFFF0, kHeld, kHeld, 2000, 2016, 2032, 2048}},
      {"one size for every sample",
       Tables::Words({0, 0x40000000, 3}), Tables::Words({0, 1, 1, 3, 1}), Tables::Words({0, 1, 0xB0000000}),
       {0xB0000000, 0xF0000000, kHeld}},
  };
  for (const auto& c : cases) {
    Tables tables;
    tables.stsz = c.stsz;
    tables.stsc = c.stsc;
    tables.stco = c.stco;
    const auto count = static_cast<std::uint32_t>(c.offsets.size());
    // One 10-unit run per sample with a movie duration of 10 * count keeps these as whole-movie
    // builds, so times are 10 * i.
    tables.stts = Tables::Words({0, 1, count, 10});
    SampleTable table;
    ASSERT_EQ(tables.Build(&table, 600, static_cast<std::int32_t>(10 * count)), 0) << c.name;
    ASSERT_EQ(table.entries.size(), c.offsets.size() + 1) << c.name;
    for (std::uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(table.entries[i].offset, c.offsets[i]) << c.name << " " << i;
      EXPECT_EQ(table.entries[i].time, static_cast<std::int32_t>(10 * i)) << c.name << " " << i;
      EXPECT_EQ(table.entries[i].descriptionIndex, 1) << c.name << " " << i;
    }
  }
}

TEST(BuildSampleTable, SyncSamplesAreMarkedWhateverOrderTheyAreListedIn) {
  const struct {
    const char* name;
    Bytes stss;
  } cases[] = {
      {"ascending, with 0 and a repeat", Tables::Words({0, 5, 0, 2, 2, 4, 9})},
      {"out of order", Tables::Words({0, 5, 4, 0, 2, 9, 2})},
  };
  for (const auto& c : cases) {
    Tables tables;
    tables.stss = c.stss;
    SampleTable table;
    ASSERT_EQ(tables.Build(&table), 0) << c.name;
    const std::uint16_t flags[] = {0, kSampleSync, 0, kSampleSync, kSampleEnd};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.entries[i].flags, flags[i]) << c.name << " " << i;
  }
}

TEST(BuildSampleTable, OneEditOverTheWholeMovieOnlyRescalesTheTimes) {
  Tables tables;
  SampleTable table;
  // Movie scale 1200 against media scale 600 doubles each time: 0, 200, 400, 600, with the end row
  // at the movie duration of 800.
  ASSERT_EQ(tables.Build(&table, 1200, 800), 0);
  const std::int32_t times[] = {0, 200, 400, 600, 800};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(table.entries[i].time, times[i]) << i;
  EXPECT_EQ(table.entries[4].flags, kSampleEnd);
  EXPECT_EQ(table.frameCount, 4u);
}

TEST(BuildSampleTable, FramesAndTheLargestSampleCountOnlyTheRowsTheEditsShow) {
  Tables tables;
  // Sizes 5, 7, 30 and 9; sync numbers 1 and 3 are samples 0 and 2.
  tables.stsz = Tables::Words({0, 0, 4, 5, 7, 30, 9});
  tables.stss = Tables::Words({0, 2, 1, 3});
  // Nothing for 100 units, then from media time 150 (between sync samples
  // 0 and 2): sample 0 is decoded but not shown, 1 to 3 are shown, and a
  // row of nothing fills the movie's last 100 units.
  tables.elst = Tables::Words({0, 2, 100, 0xFFFFFFFF, 0x10000, 200, 150, 0x10000});
  SampleTable table;
  ASSERT_EQ(tables.Build(&table), 0);
  // Row 0 is the made row for the empty edit. Media time 150 falls in sample 1 (100 to 200), whose
  // sync sample is 0, so sample 0 sits at 100 not shown and sample 1 at the edit's start, 100.
  // Samples 2 and 3 shift by 100 - 150, to 150 and 250. The edits end at 300, so a made row covers
  // 300 to 400.
  const std::int32_t times[] = {0, 100, 100, 150, 250, 300, 400};
  const std::uint16_t flags[] = {kSampleNotShown, kSampleSync | kSampleNotShown, 0, kSampleSync, 0, kSampleNotShown,
                                 kSampleEnd};
  ASSERT_EQ(table.entries.size(), 7u);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(table.entries[i].time, times[i]) << i;
    EXPECT_EQ(table.entries[i].flags, flags[i]) << i;
  }
  // The three frames are samples 1, 2 and 3; made rows and decoded-only rows are not counted.
  EXPECT_EQ(table.frameCount, 3u);
  EXPECT_EQ(table.frameSummaries, std::vector<std::uint8_t>{3});
  EXPECT_EQ(table.largestSampleSize, 30u);

  // Only sample 0 shown: the larger samples after it need no buffer.
  tables.elst = Tables::Words({0, 1, 100, 0, 0x10000});
  ASSERT_EQ(tables.Build(&table), 0);
  ASSERT_EQ(table.entries.size(), 3u);
  EXPECT_EQ(table.frameCount, 1u);
  EXPECT_EQ(table.largestSampleSize, 5u);
}

TEST(BuildSampleTable, EditsThatGoBackOverSamplesShowThemAgain) {
  Tables tables;
  // The same media twice: samples 0 and 1, then 0 to 2 (the last edit runs
  // to the movie's end, so its last sample stays).
  tables.elst = Tables::Words({0, 2, 200, 0, 0x10000, 200, 0, 0x10000});
  SampleTable table;
  ASSERT_EQ(tables.Build(&table), 0);
  // The first edit gives samples 0 and 1 at 0 and 100; the second gives samples 0, 1 and 2 at 200,
  // 300 and 400, the last at the same time as the end row.
  const std::int32_t times[] = {0, 100, 200, 300, 400, 400};
  const std::uint32_t offsets[] = {1000, 1010, 1000, 1010, 2000, 0};
  ASSERT_EQ(table.entries.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(table.entries[i].time, times[i]) << i;
    EXPECT_EQ(table.entries[i].offset, offsets[i]) << i;
  }
  EXPECT_EQ(table.entries[5].flags, kSampleEnd);
  EXPECT_EQ(table.frameCount, 5u);
}

TEST(BuildSampleTable, DescriptionIdsOutsideTheTrackShowNothing) {
  SampleTable table;
  Tables tables;
  // Chunk 1 names description 7 and chunk 2 description 0; with a single description in 'stsd'
  // both become 0.
  tables.stsc = Tables::Words({0, 2, 1, 2, 7, 2, 2, 0});
  ASSERT_EQ(tables.Build(&table), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.entries[i].descriptionIndex, 0) << i;
  // Only rows with a description count toward the largest size, so none does here.
  EXPECT_EQ(table.largestSampleSize, 0u);
}

// Rows are laid down four or eight at a time where the processor can; a
// table must come out the same whichever width built it.
class EveryLaneWidth {
 public:
  // Puts the limit back at eight lanes, so tests after this one are not left at a narrower width.
  ~EveryLaneWidth() { LimitLanesForTesting(LaneWidth::kEight); }

  template <class Build>
  void ExpectTheSameTables(Build build) {
    SampleTable widest;
    LimitLanesForTesting(LaneWidth::kEight);
    ASSERT_EQ(build(&widest), 0);
    for (LaneWidth width : {LaneWidth::kFour, LaneWidth::kOne}) {
      SCOPED_TRACE(static_cast<int>(width));
      LimitLanesForTesting(width);
      SampleTable table;
      ASSERT_EQ(build(&table), 0);
      ASSERT_EQ(table.entries.size(), widest.entries.size());
      for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const SampleEntry& a = table.entries[i];
        const SampleEntry& b = widest.entries[i];
        // Fields are compared one by one, and both rows are printed on a mismatch.
        ASSERT_TRUE(a.time == b.time && a.descriptionIndex == b.descriptionIndex && a.flags == b.flags &&
                    a.offset == b.offset && a.size == b.size)
            << "row " << i << ": " << a.time << " " << a.descriptionIndex << " " << a.flags << " " << a.offset << " "
            << a.size << " against " << b.time << " " << b.descriptionIndex << " " << b.flags << " " << b.offset
            << " " << b.size;
      }
      EXPECT_EQ(table.frameSummaries, widest.frameSummaries);
      EXPECT_EQ(table.frameCount, widest.frameCount);
      EXPECT_EQ(table.largestSampleSize, widest.largestSampleSize);
    }
  }
};

TEST(BuildSampleTable, EveryLaneWidthLaysTheSameRows) {
  const struct {
    const char* name;
    std::uint32_t samples;
    std::uint32_t perChunk;
    std::uint32_t syncEvery;  // 0: every sample is a sync sample
    bool sameSize;
    bool twoDescriptions;     // the description changes every 50 samples, ending chunks early
    bool durationsVary;       // a time run every 7 samples
    std::optional<std::vector<moview::Edit>> edits;
  } cases[] = {
      {"chunks of 4, an odd count of them", 203, 4, 10, false, false, false, {}},
      {"chunks of 4, sync samples close together", 96, 4, 3, false, false, false, {}},
      {"chunks of 8", 1000, 8, 7, false, false, false, {}},
      {"chunks of 16 of one size", 640, 16, 0, true, false, false, {}},
      {"chunks of 12", 300, 12, 5, false, false, false, {}},
      {"chunks of 5", 300, 5, 4, false, false, false, {}},
      {"one sample a chunk", 100, 1, 9, false, false, false, {}},
      {"descriptions end chunks early", 400, 8, 11, false, true, false, {}},
      {"durations change inside chunks", 400, 4, 6, false, false, true, {}},
      {"edits start and end inside chunks", 600, 8, 10, false, false, false,
       std::vector<moview::Edit>{{1000, 37}, {500, -1}, {3000, 1999}, {700, 13}}},
      {"chunks of 4 through edits", 600, 4, 10, false, false, false,
       std::vector<moview::Edit>{{2000, 6}, {100, -1}, {2500, 3030}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    moview::Movie movie;
    moview::Track track;
    track.descriptions = {moview::ImageDescription("raw ", 2, 2, 8), moview::ImageDescription("rle ", 2, 2, 8)};
    track.samplesPerChunk = c.perChunk;
    track.writeSyncTable = c.syncEvery != 0;
    for (std::uint32_t i = 0; i < c.samples; ++i) {
      // Sizes cycle through 3 + (i * 7) % 13, so neighbouring samples differ unless the case wants
      // one size.
      const std::size_t size = c.sameSize ? 6 : 3 + (i * 7) % 13;
      // Durations step through 10, 11 and 12, changing every 7 samples, so time runs change inside
      // chunks.
      const std::uint32_t duration = c.durationsVary ? 10 + (i / 7) % 3 : 10;
      // With syncEvery 0 no 'stss' is written, so every sample is a sync sample.
      const bool sync = c.syncEvery == 0 || i % c.syncEvery == 0;
      const std::uint16_t description = c.twoDescriptions && (i / 50) % 2 == 1 ? 2 : 1;
      track.samples.push_back({Bytes(size, static_cast<std::uint8_t>(i)), duration, sync, description});
    }
    // In the edit cases, media times such as 37 (inside sample 3, at 10 units a sample) start
    // edits partway through chunks.
    track.edits = c.edits;
    movie.tracks.push_back(std::move(track));
    WrittenTrack written;
    ReadVideo(movie, &written);
    EveryLaneWidth().ExpectTheSameTables([&](SampleTable* table) {
      // The movie's own time scale and duration from its header are passed, as a player would.
      return BuildSampleTable(written.tables, written.contents.header.timeScale, written.contents.header.duration,
                              written.contents.fileSize, table);
    });
  }
}

TEST(BuildSampleTable, EveryLaneWidthMarksListedSyncSamplesAlike) {
  // 32 samples in chunks of 8; the sync list has 0, repeats, several in one
  // step of eight and numbers past the track, in order and out of it.
  Tables tables;
  tables.stts = Tables::Words({0, 1, 32, 100});
  tables.stsc = Tables::Words({0, 1, 1, 8, 1});
  // Four chunks of eight hold the 32 samples; each sample lasts 100 units, so the movie duration
  // passed below is 3200.
  tables.stco = Tables::Words({0, 4, 1000, 2000, 3000, 4000});
  Bytes sizes = Tables::Words({0, 0, 32});
  for (std::uint32_t i = 0; i < 32; ++i) {
    const Bytes size = Tables::Words({5 + i % 4});
    sizes.insert(sizes.end(), size.begin(), size.end());
  }
  tables.stsz = sizes;
  const std::vector<std::vector<std::uint32_t>> lists = {
      {0, 1, 2, 2, 3, 8, 9, 16, 17, 17, 24, 32, 40},
      {17, 2, 0, 40, 9, 1, 24, 3, 2, 16, 8, 32, 17},
      {4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31},
  };
  for (const auto& list : lists) {
    Bytes stss = Tables::Words({0, static_cast<std::uint32_t>(list.size())});
    for (std::uint32_t number : list) {
      const Bytes word = Tables::Words({number});
      stss.insert(stss.end(), word.begin(), word.end());
    }
    tables.stss = stss;
    EveryLaneWidth().ExpectTheSameTables([&](SampleTable* table) { return tables.Build(table, 600, 3200); });
    SampleTable table;
    ASSERT_EQ(tables.Build(&table, 600, 3200), 0);
    for (std::uint32_t i = 0; i < 32; ++i) {
      // Numbers are 1-based, so sample i is sync exactly when i + 1 is listed; 0 and 40 name no
      // sample, and 32 names the last.
      const bool listed = std::find(list.begin(), list.end(), i + 1) != list.end();
      EXPECT_EQ((table.entries[i].flags & kSampleSync) != 0, listed) << i;
    }
  }
}

}  // namespace
}  // namespace movielib::core::moviefile
