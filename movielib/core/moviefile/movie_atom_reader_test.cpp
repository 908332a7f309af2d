/*
 * Tests ReadMovieAtoms and MovieColourTableBlock on files built in memory by the moview
 * sample-movie writer. They cover reading the header, colours and user data with the movie atom
 * before or after the media data and behind leading bytes. They also check which tracks are
 * dropped by flags, kind and data reference, and which errors tell a movie without tracks from one
 * whose data lies elsewhere. Malformed atoms are refused, and bytes after the first movie atom are
 * not read.
 */
#include "core/moviefile/movie_atom_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/moviefile/atom_walk.h"
#include "core/moviefile/four_cc.h"
#include "core/moviefile/movie_file_errors.h"
#include "sample_movies.h"

namespace movielib::core::moviefile {
namespace {

moview::Track VideoTrack(std::uint32_t id) {
  moview::Track track;
  track.kind = "vide";
  track.id = id;
  track.descriptions.push_back(moview::ImageDescription("raw ", 4, 4, 8));
  // Three video samples of 16 bytes, each filled with its own index.
  for (int i = 0; i < 3; ++i) track.samples.push_back({moview::Bytes(16, static_cast<std::uint8_t>(i)), 100});
  return track;
}

moview::Track SoundTrack(std::uint32_t id, std::uint8_t fill) {
  moview::Track track;
  track.kind = "soun";
  track.id = id;
  track.timeScale = 8000;
  track.descriptions.push_back(moview::SoundDescription("raw ", 1, 8, 8000));
  // 800 bytes of the given fill, so tracks of different fills can be told apart.
  track.sound = moview::SoundSamples{moview::Bytes(800, fill), 1, 400};
  return track;
}

// The offset defaults to 0, the start of a file without leading bytes.
std::int16_t Read(const moview::Bytes& file, MovieAtomContents* contents, std::uint32_t offset = 0,
                  SelectionPreferences preferences = {}) {
  MemoryMovieData data(file);
  return ReadMovieAtoms(data, offset, preferences, contents);
}

TEST(ReadMovieAtoms, ReadsTheHeaderColoursUserDataAndTracksInEveryLayout) {
  moview::SampleChoices choices;
  choices.soundRate = 11025;
  choices.palette = true;
  choices.title = "Lighthouse";
  // Four layouts: the movie atom before or after the media data, each with and without 333 leading
  // bytes.
  for (const bool moovFirst : {false, true}) {
    for (const std::uint32_t leading : {0u, 333u}) {
      SCOPED_TRACE(testing::Message() << "moov first " << moovFirst << ", leading " << leading);
      moview::Movie movie = moview::SampleMovie(choices);
      movie.movieAtomFirst = moovFirst;
      movie.leading = moview::Bytes(leading, 0x5A);
      movie.creationTime = 1000;
      movie.posterTime = 120;
      movie.currentTime = 60;
      movie.preferredVolume = 0xC0;
      const moview::Bytes file = moview::WriteMovieAtomFile(movie);
      MovieAtomContents contents;
      // Reading starts at the leading bytes' end, where the file's first atom begins.
      ASSERT_EQ(Read(file, &contents, leading), 0);
      ASSERT_TRUE(contents.hasHeader);
      EXPECT_EQ(contents.header.timeScale, 600);
      EXPECT_EQ(contents.header.duration, 600);
      EXPECT_EQ(contents.header.creationTime, 1000u + kMovieTimeShift);
      // A stored 0 becomes exactly kMovieTimeShift, 126230400 - 3600.
      EXPECT_EQ(contents.header.modificationTime, 126226800u);  // a stored 0
      EXPECT_EQ(contents.header.posterTime, 120);
      EXPECT_EQ(contents.header.currentTime, 60);
      EXPECT_EQ(contents.header.preferredVolume, 0xC0);
      EXPECT_EQ(contents.header.preferredRate, 0x10000);
      EXPECT_EQ(contents.header.matrix[8], 0x40000000);

      // The sample palette holds 256 colours: a 10-byte block header plus 256 x 8 bytes.
      ASSERT_EQ(contents.colourTable.size(), 10u + 256 * 8);
      EXPECT_EQ(platform::LoadBigEndianU16(&contents.colourTable[8]), 255);         // last index
      EXPECT_EQ(platform::LoadBigEndianU16(&contents.colourTable[10 + 8 * 3]), 3);  // entry 3's value

      ASSERT_TRUE(contents.hasUserData);
      // userDataOffset lands on the atom's size word, with its type four bytes on, and that size
      // equals userDataSize.
      EXPECT_EQ(platform::LoadBigEndianU32(&file[contents.userDataOffset + 4]), FourCC("udta"));
      EXPECT_EQ(platform::LoadBigEndianU32(&file[contents.userDataOffset]), contents.userDataSize);

      ASSERT_TRUE(contents.video);
      EXPECT_EQ(contents.video->trackId, 1u);
      ASSERT_EQ(contents.sounds.size(), 1u);
      EXPECT_EQ(contents.sounds[0].kind, MediaKind::kSound);
      // The copy's tree is walkable with native sizes.
      EXPECT_TRUE(WalkMemoryAtoms(contents.video->trackAtoms, [](auto, auto, auto) { return true; }));
      EXPECT_FALSE(contents.text || contents.sprite || contents.mpeg || contents.music);
    }
  }
}

// A colour table's own header (seed, flags, last index) is not a colour,
// and neither its stored count nor its size may name colours it lacks.
TEST(MovieColourTableBlock, KeepsOnlyTheColoursTheAtomHolds) {
  const std::vector<moview::ColourEntry> three = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 7, 8, 9}};
  const moview::Bytes stored = moview::ColourTableBytes(three);
  struct Case {
    const char* name;
    moview::Bytes ctab;
    // Expected colour count for each mutation of the three-entry atom.
    std::size_t colours;
  } cases[] = {
      {"as stored", stored, 3},
      {"count above the entries", [&] { auto b = stored; b[7] = 9; return b; }(), 3},
      {"count below the entries", [&] { auto b = stored; b[7] = 0; return b; }(), 1},
      {"negative count", [&] { auto b = stored; b[6] = 0xFF; b[7] = 0xFF; return b; }(), 0},
      {"cut inside an entry", moview::Bytes(stored.begin(), stored.end() - 3), 2},
      {"header only", moview::Bytes(stored.begin(), stored.begin() + 8), 0},
      {"shorter than its header", moview::Bytes(stored.begin(), stored.begin() + 5), 0},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> block = MovieColourTableBlock(c.ctab);
    ASSERT_EQ(block.size(), 10 + 8 * c.colours) << c.name;
    EXPECT_EQ(static_cast<std::int16_t>(platform::LoadBigEndianU16(&block[8])), static_cast<int>(c.colours) - 1)
        << c.name;
    if (c.colours > 0) {
      // Byte 13 is the first entry's low red byte, which lies after the block's 10-byte header.
      EXPECT_EQ(block[10 + 3], 1) << c.name;  // the first colour's red, not the seed
    }
  }
  std::vector<moview::ColourEntry> many(300);
  // 300 stored colours are clipped to kMaxMovieColours.
  EXPECT_EQ(MovieColourTableBlock(moview::ColourTableBytes(many)).size(), 10u + 8 * kMaxMovieColours);
}

// Track 1 is not in the movie, track 3 has no known kind, and track 4's data lies elsewhere, so
// only 2, 5 and 6 survive by default.
TEST(ReadMovieAtoms, DropsTracksAsTheirHeadersAndReferencesSay) {
  moview::Movie movie;
  movie.tracks.push_back(VideoTrack(1));
  movie.tracks.back().flags = 0x1;  // enabled, not in the movie
  movie.tracks.push_back(VideoTrack(2));
  movie.tracks.back().flags = 0x2;  // in the movie, disabled: kept (and hidden later)
  movie.tracks.push_back(VideoTrack(3));
  movie.tracks.back().kind = "odd ";  // no media kind of ours
  movie.tracks.push_back(SoundTrack(4, 1));
  movie.tracks.back().dataInThisFile = false;
  movie.tracks.push_back(SoundTrack(5, 2));
  movie.tracks.push_back(SoundTrack(6, 3));
  MovieAtomContents contents;
  ASSERT_EQ(Read(moview::WriteMovieAtomFile(movie), &contents), 0);
  ASSERT_TRUE(contents.video);
  // Track 2 is kept on its in-movie flag alone, even though it is disabled.
  EXPECT_EQ(contents.video->trackId, 2u);
  EXPECT_EQ(contents.video->flags, 0x2u);
  ASSERT_EQ(contents.sounds.size(), 2u);
  EXPECT_EQ(contents.sounds[0].trackId, 5u);  // file order
  EXPECT_EQ(contents.sounds[1].trackId, 6u);
  // Track 4 being dropped for its data is what sets skippedTrack.
  EXPECT_TRUE(contents.skippedTrack);

  SelectionPreferences keepAll;
  keepAll.dropTracksWithDataElsewhere = false;
  ASSERT_EQ(Read(moview::WriteMovieAtomFile(movie), &contents, 0, keepAll), 0);
  // With the preference off, track 4 is kept and nothing is marked skipped.
  EXPECT_EQ(contents.sounds.size(), 3u);
  EXPECT_FALSE(contents.skippedTrack);
}

TEST(ReadMovieAtoms, TellsMoviesWithoutTracksFromTracksElsewhere) {
  moview::Movie elsewhere;
  elsewhere.tracks.push_back(VideoTrack(1));
  elsewhere.tracks.back().dataInThisFile = false;
  elsewhere.tracks.push_back(SoundTrack(2, 0));
  elsewhere.tracks.back().writeDataReference = false;  // no reference counts as elsewhere
  MovieAtomContents contents;
  // Both tracks are dropped for their data, so the error names data elsewhere instead of no movie.
  EXPECT_EQ(Read(moview::WriteMovieAtomFile(elsewhere), &contents), kDataElsewhere);

  moview::Movie empty;
  EXPECT_EQ(Read(moview::WriteMovieAtomFile(empty), &contents), kNotAMovie);
  // Seven bytes are fewer than one atom header, so reading stops before any walk.
  EXPECT_EQ(Read(moview::Bytes(7, 0), &contents), kNotAMovie);
  EXPECT_EQ(Read(moview::WriteMovieAtomFile(empty), &contents, 1000), kNotAMovie);
}

TEST(ReadMovieAtoms, ASelfContainedReferenceIsThisFileWhateverItsType) {
  // Files written by today's muxers mark a 'url ' reference self-contained.
  for (const char* type : {"url ", "alis", "rsrc"}) {
    SCOPED_TRACE(type);
    moview::Movie movie;
    movie.tracks.push_back(VideoTrack(1));
    movie.tracks.back().dataReferenceType = type;
    MovieAtomContents contents;
    ASSERT_EQ(Read(moview::WriteMovieAtomFile(movie), &contents), 0);
    EXPECT_TRUE(contents.video);
    movie.tracks.back().dataInThisFile = false;
    // Clearing the flag on the same reference type drops the track.
    EXPECT_EQ(Read(moview::WriteMovieAtomFile(movie), &contents), kDataElsewhere);
  }
}

TEST(ReadMovieAtoms, MalformedMovieAtomsCannotBeWalked) {
  auto withTrack = [](auto change) {
    moview::Movie movie;
    movie.tracks.push_back(VideoTrack(1));
    change(movie);
    return moview::WriteMovieAtomFile(movie);
  };
  struct Case {
    const char* name;
    moview::Bytes file;
  } cases[] = {
      {"zero time scale", withTrack([](moview::Movie& m) { m.timeScale = 0; })},
      {"negative time scale", withTrack([](moview::Movie& m) { m.timeScale = 0x80000000u; })},
      {"short track header", withTrack([](moview::Movie& m) {
         // A 40-byte track header is below the 84 bytes the reader needs.
         m.extraMovieAtoms.push_back({"trak", moview::AtomBytes("tkhd", moview::Bytes(40, 0))});
       })},
      {"short media header", withTrack([](moview::Movie& m) {
         m.extraMovieAtoms.push_back({"trak", moview::AtomBytes("mdia", moview::AtomBytes("mdhd", moview::Bytes(10, 0)))});
       })},
      {"handler not a media handler", withTrack([](moview::Movie& m) {
         moview::Bytes hdlr(24, 0);
         std::memcpy(&hdlr[4], "dhlr", 4);
         m.extraMovieAtoms.push_back({"trak", moview::AtomBytes("mdia", moview::AtomBytes("hdlr", hdlr))});
       })},
      {"track atom not filled", withTrack([](moview::Movie& m) {
         m.extraMovieAtoms.push_back({"trak", moview::Bytes{0, 0, 0, 9, 'e', 'd', 't', 's', 0, 0}});
       })},
      {"header missing", moview::AtomBytes("moov", moview::AtomBytes("free", {}))},
  };
  for (const Case& c : cases) {
    MovieAtomContents contents;
    EXPECT_EQ(Read(c.file, &contents), kBadMovieAtoms) << c.name;
  }
}

TEST(ReadMovieAtoms, OnlyTheFirstMovieAtomIsReadAndWhatFollowsItDoesNotMatter) {
  moview::Movie movie;
  movie.movieAtomFirst = true;
  movie.tracks.push_back(VideoTrack(1));
  moview::Bytes file = moview::WriteMovieAtomFile(movie);
  // The trailing atom follows the first movie atom, so the stopped top-level walk never reaches
  // it.
  file.insert(file.end(), {0, 0, 0, 4, 'b', 'a', 'd', '!'});  // an atom shorter than its header
  MovieAtomContents contents;
  EXPECT_EQ(Read(file, &contents), 0);
}

}  // namespace
}  // namespace movielib::core::moviefile
