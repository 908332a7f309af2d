// The sample world's movies, written into its archives and read back where
// the game finds them (the tMOV resource at its place in the archive file)
// by the movie library's file readers: their kind, tracks, durations, and
// the bytes every sample row points at.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <array>
#include <cstring>
#include <fstream>
#include <sstream>

#include "carddata/card_data.h"
#include "core/moviefile/avi_reader.h"
#include "core/moviefile/avi_sound_chunks.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_kind.h"
#include "core/moviefile/mpeg_stream_scan.h"
#include "core/moviefile/sample_table_builder.h"
#include "platform/unique_fd.h"
#include "testing/game_test_support.h"
#include "world_text.h"

namespace worldw {
namespace {

namespace mf = movielib::core::moviefile;

constexpr ResType kMovieType = ResTypeFromText("tMOV");

// A movie resource as the game finds it: its archive file and where in it
// the movie lies.
struct PlacedMovie {
  platform::UniqueFd file;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t fileSize = 0;
};

class WorldMovieTest : public game::test_support::EngineTest {
 protected:
  World Open(const std::string& text) {
    std::istringstream in(text);
    World world = ReadWorldText(in, "test.world");
    OpenWorld(world);
    return world;
  }

  PlacedMovie Find(const WorldMovie& movie) {
    PlacedMovie placed;
    const ResRef ref = resFindById(kMovieType, movie.id, 0);
    FileHandle* handle = nullptr;
    EXPECT_EQ(resGetFileLocation(ref, &handle, &placed.offset, &placed.size), 0) << movie.id;
    placed.file = platform::UniqueFd(::open(folder_.Host("world/" + movie.archive).c_str(), O_RDONLY));
    EXPECT_GE(placed.file.get(), 0);
    mf::DescriptorMovieData data(placed.file.get());
    EXPECT_EQ(data.GetSize(&placed.fileSize), 0);
    return placed;
  }

  static mf::MovieFileKind Kind(mf::MovieData& data, std::uint32_t offset) {
    std::array<std::uint8_t, 12> head{};
    EXPECT_EQ(data.Read(offset, head.data(), 12), 0);
    return mf::RecognizeMovieFile(head);
  }

  static mf::SampleTable TrackTable(const mf::TrackCandidate& track, const mf::MovieHeaderFields& header,
                                    std::uint32_t fileSize) {
    std::vector<std::uint8_t> atoms(track.trackAtoms.begin(), track.trackAtoms.end());
    mf::TrackTables tables;
    EXPECT_EQ(mf::FindTrackTables(atoms, &tables), 0);
    mf::SampleTable table;
    EXPECT_EQ(mf::BuildSampleTable(tables, header.timeScale, header.duration, fileSize, &table), 0);
    return table;
  }

  static Bytes ReadBytes(mf::MovieData& data, std::uint32_t offset, std::size_t count) {
    Bytes bytes(count);
    EXPECT_EQ(data.Read(offset, bytes.data(), static_cast<std::uint32_t>(count)), 0) << offset;
    return bytes;
  }

  // A movie-atom movie: a video track with one row per picture, starting
  // where the pictures before it were shown, each pointing at its picture,
  // and a sound track as long as the movie holding the tone.
  void CheckMovieAtoms(const WorldMovie& movie, const PlacedMovie& placed) {
    mf::DescriptorMovieData data(placed.file.get());
    ASSERT_EQ(Kind(data, placed.offset), mf::MovieFileKind::kMovieAtoms);
    mf::MovieAtomContents contents;
    ASSERT_EQ(mf::ReadMovieAtoms(data, placed.offset, mf::SelectionPreferences{}, &contents), 0);
    const MovieSpec& spec = movie.movie;
    EXPECT_EQ(contents.header.timeScale, 600);
    EXPECT_EQ(contents.header.duration, static_cast<std::int32_t>(MovieDuration(spec)));
    ASSERT_TRUE(contents.video);
    ASSERT_EQ(contents.sounds.size(), spec.tone ? 1u : 0u);

    const mf::SampleTable video = TrackTable(*contents.video, contents.header, placed.fileSize);
    ASSERT_EQ(video.entries.size(), spec.frames.size() + 1);
    std::uint32_t shown = 0;
    for (std::size_t n = 0; n < spec.frames.size(); ++n) {
      const mf::SampleEntry& row = video.entries[n];
      EXPECT_EQ(row.time, static_cast<std::int32_t>(shown * 600 / spec.framesPerSecond)) << n;
      const Bytes stored = StoredFrame(spec.frames[n].picture, spec.form);
      ASSERT_EQ(row.size, stored.size());
      EXPECT_GE(row.offset, placed.offset);
      EXPECT_LE(row.offset + row.size, placed.offset + placed.size);
      EXPECT_TRUE(ReadBytes(data, row.offset, row.size) == stored) << "picture " << n;
      shown += spec.frames[n].count;
    }
    EXPECT_EQ(video.entries.back().time, static_cast<std::int32_t>(MovieDuration(spec)));

    if (!spec.tone) return;
    const mf::SampleTable sound = TrackTable(contents.sounds[0], contents.header, placed.fileSize);
    const Bytes tone = StoredSound(spec);
    ASSERT_EQ(sound.entries.size(), tone.size() / 2 + 1) << "one row per sample frame";
    EXPECT_EQ(sound.entries.back().time, static_cast<std::int32_t>(MovieDuration(spec)));
    // The sound lies in chunks of half a second, each row of uniform size 1
    // (a sample frame); the row of a chunk's first frame has its offset.
    for (std::size_t f = 0; f < tone.size() / 2; f += spec.tone->rate / 2) {
      const mf::SampleEntry& row = sound.entries[f];
      EXPECT_TRUE(ReadBytes(data, row.offset, 2) == Bytes(tone.begin() + 2 * f, tone.begin() + 2 * f + 2)) << f;
    }
  }

  // An AVI movie: one video row per frame shown, and sound pieces that
  // hold the tone in order and end with the movie.
  void CheckAvi(const WorldMovie& movie, const PlacedMovie& placed) {
    mf::DescriptorMovieData data(placed.file.get());
    ASSERT_EQ(Kind(data, placed.offset), mf::MovieFileKind::kAvi);
    mf::AviContents contents;
    ASSERT_EQ(mf::ReadAviFile(data, placed.offset, &contents), 0);
    const MovieSpec& spec = movie.movie;
    ASSERT_TRUE(contents.video);
    EXPECT_EQ(contents.totalFrames, ShownFrames(spec));
    EXPECT_EQ(contents.width, spec.width);
    EXPECT_EQ(contents.height, spec.height);

    mf::SampleTable video;
    std::int32_t duration = 0;
    ASSERT_EQ(mf::BuildAviVideoTable(contents, &video, &duration), 0);
    EXPECT_EQ(duration, static_cast<std::int32_t>(MovieDuration(spec)));
    ASSERT_EQ(video.entries.size(), ShownFrames(spec) + 1);
    std::size_t row = 0;
    for (const MovieFrame& frame : spec.frames) {
      const Bytes stored = StoredFrame(frame.picture, spec.form);
      for (std::uint16_t n = 0; n < frame.count; ++n, ++row) {
        ASSERT_EQ(video.entries[row].size, stored.size());
        EXPECT_TRUE(ReadBytes(data, video.entries[row].offset, stored.size()) == stored) << "frame " << row;
      }
    }

    ASSERT_EQ(contents.sound.has_value(), spec.tone.has_value());
    if (!spec.tone) return;
    mf::AviSoundChunks sound;
    ASSERT_EQ(mf::BuildAviSoundChunks(contents, &sound), 0);
    EXPECT_EQ(sound.endTime, static_cast<std::int32_t>(MovieDuration(spec)));
    Bytes heard;
    for (const mf::SoundChunk& piece : sound.chunks) {
      ASSERT_NE(piece.fileOffset, mf::kSilentSoundChunk);
      const Bytes bytes = ReadBytes(data, piece.fileOffset, piece.sampleCount * 2);
      heard.insert(heard.end(), bytes.begin(), bytes.end());
    }
    EXPECT_TRUE(heard == StoredSound(spec));
  }

  // An MPEG movie: the stream as it was given, scanned where it lies as a
  // system stream of the movie's picture size.
  void CheckMpeg(const WorldMovie& movie, const PlacedMovie& placed) {
    mf::DescriptorMovieData data(placed.file.get());
    ASSERT_EQ(Kind(data, placed.offset), mf::MovieFileKind::kMpegSystem);
    EXPECT_TRUE(ReadBytes(data, placed.offset, placed.size) == movie.movie.stream);
    mf::MpegStreamFacts facts;
    ASSERT_EQ(mf::ScanMpegSystemStream(data, placed.offset, placed.size, 2, &facts), 0);
    EXPECT_EQ(facts.width, movie.movie.width);
    EXPECT_EQ(facts.height, movie.movie.height);
    EXPECT_TRUE(facts.videoFound && facts.audioFound);
  }

  void CheckMovie(const WorldMovie& movie) {
    SCOPED_TRACE(testing::Message() << "tMOV " << movie.id);
    const PlacedMovie placed = Find(movie);
    ASSERT_GE(placed.file.get(), 0);
    switch (movie.movie.form) {
      case MovieForm::kAvi: CheckAvi(movie, placed); break;
      case MovieForm::kMpeg: CheckMpeg(movie, placed); break;
      case MovieForm::kMovieAtoms: CheckMovieAtoms(movie, placed); break;
    }
  }
};

// Movies of both forms, with and without sound, after other resources so
// that they lie well into their archive.
TEST_F(WorldMovieTest, MoviesReadBackWhereTheirResourcesLie) {
  const World world = Open(R"(
stack s
  archive data/s.vlk
  bitmap 100 plain 64 64
    fill 0x1234
  end
  movie 401 40 30 fps 10
    frame count 3
      fill 0x0421
      rect 5 5 20 20 0x7C00
    end
    frame
      gradient 0 0 40 30 0x001F 0x03E0
    end
    frame count 2
      rect 10 10 30 25 0x7FFF
    end
    sound 330 rate 8000 volume 5000
  end
  movie 402 24 12 fps 15 form avi
    frame count 4
      fill 0x2108
    end
    frame count 11
      rect 0 0 12 12 0x7C1F
    end
    sound 440 rate 11025
  end
  movie 403 16 8 fps 5
    frame
      fill 0x7FFF
    end
  end
end
)");
  ASSERT_EQ(world.movies.size(), 3u);
  for (const WorldMovie& movie : world.movies) CheckMovie(movie);
}

// The first sample world: its movies read back, and its cards' movie lists
// name them.
TEST_F(WorldMovieTest, TheFirstSampleWorldsMoviesAreWhereItsCardsListThem) {
  std::ifstream in(VELMOR_SAMPLE_WORLD);
  const World world = ReadWorldText(in, VELMOR_SAMPLE_WORLD);
  ASSERT_FALSE(world.movies.empty());
  // The first stack's archive alone: every stack numbers its cards from 1.
  const std::string first = world.movies.front().archive;
  WriteWorld(world, folder_.Host("world"));
  OpenArchive(folder_.Host("world/" + first));
  std::vector<WorldMovie> movies;
  std::copy_if(world.movies.begin(), world.movies.end(), std::back_inserter(movies),
               [&](const WorldMovie& m) { return m.archive == first; });
  for (const WorldMovie& movie : movies) CheckMovie(movie);

  std::set<std::int16_t> listed;  // a movie may be listed on more than one card
  for (std::uint16_t card = 1; card <= 3; ++card) {
    game::CardData data;
    ASSERT_TRUE(game::LoadCardData(card, &data));
    for (const game::MovieEntry& entry : data.lists.movies) {
      listed.insert(entry.setup.movieId);
      const auto named = std::find_if(movies.begin(), movies.end(),
                                      [&](const WorldMovie& m) { return m.id == entry.setup.movieId; });
      ASSERT_NE(named, movies.end()) << "card " << card << " lists tMOV " << entry.setup.movieId;
      EXPECT_LE(entry.setup.left + named->movie.width, 608);
      EXPECT_LE(entry.setup.top + named->movie.height, 392);
    }
  }
  EXPECT_EQ(listed.size(), movies.size()) << "every movie is on a card";
}

TEST(WorldMovieText, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"stack s\n  archive a.vlk\n  movie 1 8 8\n  end\nend\n", "test.world:4: a movie needs a frame"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8 form mpg\n", "test.world:3: unknown movie form"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8 form mpeg\n", "test.world:3: an MPEG movie names its stream"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8 form mpeg stream none.mpg\n", "test.world:3: cannot read the MPEG"},
      {"stack s\n  archive a.vlk\n  movie 1 160 120 form mpeg stream tone.mpg\n    frame\n",
       "test.world:4: an MPEG movie's pictures"},
      {"stack s\n  archive a.vlk\n  movie 1 0 8\n", "test.world:3: a movie is 1 x 1"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8 fps 0\n", "test.world:3: a movie shows 1 to 60"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8\n    frame count 0\n", "test.world:4: a frame is shown"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8\n    frame\n      circle 1\n", "test.world:5: unknown frame statement"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8\n    sound 440 rate 100\n", "test.world:4: a movie's sound has"},
      {"stack s\n  archive a.vlk\n  movie 1 8 8\n    frame\n    end\n", "test.world:5: movie without end"},
  };
  for (const Case& c : cases) {
    try {
      std::istringstream in(c.text);
      ReadWorldText(in, "test.world");
      ADD_FAILURE() << c.text;
    } catch (const DescriptionError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace worldw
