#include "core/moviefile/sound_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "sample_movies.h"

namespace movielib::core::moviefile {
namespace {

using moview::Bytes;

constexpr std::uint32_t kSilent = kSilentSoundChunk;

// A movie of one sound track of `frames` frames, in chunks of `perChunk`.
moview::Movie SoundOnly(const std::string& format, std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                        std::uint32_t frames, std::uint32_t perChunk) {
  moview::Movie movie;
  moview::Track track;
  track.kind = "soun";
  track.timeScale = rate;
  track.descriptions.push_back(moview::SoundDescription(format, channels, bits, rate));
  const std::uint32_t frameBytes = channels * bits / 8;
  track.sound = moview::SoundSamples{moview::TestTone(frames, channels, bits, true),
                                     static_cast<std::uint16_t>(frameBytes), perChunk};
  movie.tracks.push_back(std::move(track));
  return movie;
}

struct ReadTrack {
  Bytes file;
  MovieAtomContents contents;
  std::int16_t error = 0;
  SoundTrack track;
};

void Read(const moview::Movie& movie, ReadTrack* read) {
  read->file = moview::WriteMovieAtomFile(movie);
  MemoryMovieData data(read->file);
  ASSERT_EQ(ReadMovieAtoms(data, 0, {}, &read->contents), 0);
  ASSERT_EQ(read->contents.sounds.size(), 1u);
  read->error =
      ReadSoundTrack(read->contents.sounds[0].trackAtoms, static_cast<std::int32_t>(movie.timeScale), &read->track);
}

// The bytes a piece names are the sound's own, in order: pieces follow one
// another through the file within a chunk.
void ExpectPiecesCoverTheSound(const ReadTrack& read, const Bytes& stored, std::uint32_t frameBytes) {
  std::size_t at = 0;
  for (const SoundChunk& piece : read.track.chunks) {
    ASSERT_NE(piece.fileOffset, kSilent);
    const std::size_t bytes = std::size_t{piece.sampleCount} * frameBytes;
    ASSERT_LE(piece.fileOffset + bytes, read.file.size());
    ASSERT_EQ(std::memcmp(read.file.data() + piece.fileOffset, stored.data() + at, bytes), 0) << "at byte " << at;
    at += bytes;
  }
  EXPECT_EQ(at, stored.size());
}

// A 22,050 Hz 16-bit mono chunk of 10,000 samples becomes pieces of 3968,
// 3968 and 2064 samples, each starting where the last one ended in time.
TEST(ReadSoundTrack, ChunksAreCutIntoPiecesOfAtMost7936DecodedBytes) {
  ReadTrack read;
  moview::Movie movie = SoundOnly("twos", 1, 16, 22050, 10000, 10000);
  movie.timeScale = 22050;
  Read(movie, &read);
  ASSERT_EQ(read.error, 0);
  std::vector<std::uint32_t> counts;
  for (const SoundChunk& piece : read.track.chunks) counts.push_back(piece.sampleCount);
  EXPECT_EQ(counts, (std::vector<std::uint32_t>{3968, 3968, 2064}));
  EXPECT_EQ(read.track.chunks[0].startTime, 0);
  EXPECT_EQ(read.track.chunks[1].startTime, 3968);
  EXPECT_EQ(read.track.chunks[2].startTime, 7936);
  ExpectPiecesCoverTheSound(read, movie.tracks[0].sound->pcm, 2);
  // Without an edit list the sound plays from 0 for the track's duration.
  EXPECT_EQ(read.track.duration, 10000);
  EXPECT_EQ(read.track.SampleRate(), 22050);
  EXPECT_EQ(read.track.description.format, 0x74776F73u);
  EXPECT_EQ(read.track.description.channels, 1);
  EXPECT_EQ(read.track.description.sampleBits, 16);
}

TEST(ReadSoundTrack, StereoEightBitOverManyChunks) {
  ReadTrack read;
  const moview::Movie movie = SoundOnly("raw ", 2, 8, 11025, 11025, 1000);
  Read(movie, &read);
  ASSERT_EQ(read.error, 0);
  EXPECT_EQ(read.track.chunks.size(), 12u);  // 11 chunks of 1000, one of 25
  ExpectPiecesCoverTheSound(read, movie.tracks[0].sound->pcm, 2);
}

// An empty first edit of 600 units at time scale 600 gives a second of
// silent pieces first; the sound follows from its media time.
TEST(ReadSoundTrack, AnEmptyEditIsSilence) {
  ReadTrack read;
  moview::Movie movie = SoundOnly("twos", 1, 16, 22050, 22050, 22050);
  movie.tracks[0].edits = std::vector<moview::Edit>{{600, -1, 0x10000}, {300, 11025, 0x10000}};
  Read(movie, &read);
  ASSERT_EQ(read.error, 0);
  const auto& pieces = read.track.chunks;
  std::uint32_t silent = 0;
  std::size_t i = 0;
  for (; i < pieces.size() && pieces[i].fileOffset == kSilent; ++i) {
    EXPECT_LE(pieces[i].sampleCount, 3968u);
    silent += pieces[i].sampleCount;
  }
  EXPECT_EQ(silent, 22050u);
  ASSERT_LT(i, pieces.size());
  EXPECT_EQ(pieces[i].startTime, 600);
  // Media sample 11025 is 22,050 bytes into the chunk.
  const std::uint32_t chunkStart = pieces[i].fileOffset - 22050;
  EXPECT_EQ(std::memcmp(read.file.data() + chunkStart, movie.tracks[0].sound->pcm.data(), 64), 0);
  std::uint32_t sounding = 0;
  for (; i < pieces.size(); ++i) sounding += pieces[i].sampleCount;
  EXPECT_EQ(sounding, 11025u);
}

// An edit at rate 2.0 plays its media samples in half the time.
TEST(ReadSoundTrack, AnEditsRatePacesItsPieces) {
  ReadTrack read;
  moview::Movie movie = SoundOnly("raw ", 1, 8, 8000, 16000, 16000);
  movie.tracks[0].edits = std::vector<moview::Edit>{{600, 0, 0x20000}};
  Read(movie, &read);
  ASSERT_EQ(read.error, 0);
  std::uint32_t media = 0;
  for (const SoundChunk& piece : read.track.chunks) {
    EXPECT_EQ(piece.rate, 0x20000);
    EXPECT_EQ(piece.startTime, static_cast<std::int32_t>((media * 600 + 8000) / 16000));
    media += piece.sampleCount;
  }
  EXPECT_EQ(media, 16000u);  // one second of movie time at twice the speed
}

// IMA4 pieces start at the packet holding their first sample; a stereo
// piece holds at most 1984 frames (7936 decoded bytes).
TEST(ReadSoundTrack, Ima4PiecesStartAtPackets) {
  moview::SampleChoices choices;
  choices.video = false;
  choices.frames = 10;
  choices.soundRate = 22050;
  choices.channels = 2;
  choices.ima4 = true;
  const moview::Movie movie = moview::SampleMovie(choices);
  ReadTrack read;
  Read(movie, &read);
  ASSERT_EQ(read.error, 0);
  std::size_t at = 0;
  std::uint32_t frames = 0;
  for (const SoundChunk& piece : read.track.chunks) {
    EXPECT_LE(piece.sampleCount, 1984u);
    ASSERT_EQ(std::memcmp(read.file.data() + piece.fileOffset, movie.tracks[0].sound->pcm.data() + at, 68), 0);
    at += (piece.sampleCount + 63) / 64 * 68;
    frames += piece.sampleCount;
  }
  EXPECT_EQ(frames, (22050u + 63) / 64 * 64);  // whole packets
  EXPECT_EQ(read.track.Shape().StoredBytes(1984), 31u * 68);
}

TEST(ReadSoundTrack, RefusesSoundsItCannotPlay) {
  struct Case {
    const char* format;
    std::uint16_t channels, bits;
    std::uint32_t rate;
    std::int16_t error;
  };
  const Case cases[] = {
      {"raw ", 1, 8, 8000, 0},
      {"\0\0\0\0", 1, 8, 8000, 0},
      {"mp3 ", 1, 16, 8000, kBadMovieAtoms},
      {"raw ", 3, 8, 8000, kBadMovieAtoms},
      {"raw ", 0, 8, 8000, kBadMovieAtoms},
      {"twos", 1, 12, 8000, kBadMovieAtoms},
      {"twos", 1, 16, 0, kBadMovieAtoms},
      {"ima4", 1, 8, 8000, kBadMovieAtoms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.channels << " x " << c.bits << " at " << c.rate);
    moview::Movie movie = SoundOnly("raw ", 1, 8, 8000, 100, 100);
    movie.tracks[0].descriptions = {moview::SoundDescription(std::string(c.format, 4), c.channels, c.bits, c.rate)};
    ReadTrack read;
    Read(movie, &read);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(ReadSoundTrack, MissingTablesAreNoSound) {
  for (const char* table : {"stco", "stsc", "stsd", "stsz", "mdhd", "tkhd"}) {
    SCOPED_TRACE(table);
    ReadTrack read;
    Read(SoundOnly("raw ", 1, 8, 8000, 100, 100), &read);
    auto& atoms = read.contents.sounds[0].trackAtoms;
    const auto at = std::search(atoms.begin(), atoms.end(), table, table + 4);
    ASSERT_NE(at, atoms.end());
    at[3] = 'X';
    SoundTrack track;
    EXPECT_EQ(ReadSoundTrack(atoms, 600, &track), kNotAMovie);
  }
}

// Chunks whose samples per chunk change run by run ('stsc' with several runs).
TEST(BuildSoundChunkList, FollowsTheFilesChunksAndSkipsPastTheirEnd) {
  const std::vector<SoundFileChunk> fileChunks{{0, 1000, 100}, {100, 5000, 50}, {150, 9000, 0}, {150, 9100, 30}};
  const std::vector<SoundEdit> edits{{0, 600, 120, 0x10000}};
  std::vector<SoundChunk> pieces;
  ASSERT_EQ(BuildSoundChunkList(edits, fileChunks, {0x72617720, 1, 8}, 600, 600, &pieces), 0);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].fileOffset, 5020u);  // sample 120 is 20 into the second chunk
  EXPECT_EQ(pieces[0].sampleCount, 30u);
  EXPECT_EQ(pieces[1].fileOffset, 9100u);
  EXPECT_EQ(pieces[1].startTime, 30);
  EXPECT_EQ(pieces[1].sampleCount, 30u);  // then the edit runs past the table
}

TEST(ChooseSoundBufferAhead, LongRunsTwoSecondsInterleavedHalfASecond) {
  const SoundShape shape{0x72617720, 1, 8};
  // 3 s of contiguous pieces of 0.5 s at 1000 Hz, time scale 600.
  std::vector<SoundChunk> contiguous;
  for (std::uint32_t i = 0; i < 6; ++i) contiguous.push_back({static_cast<std::int32_t>(300 * i), 100 + 500 * i, 500});
  EXPECT_EQ(ChooseSoundBufferAhead(contiguous, 1800, 600, shape), 2000);
  // The same with a gap in the file after each piece.
  std::vector<SoundChunk> interleaved = contiguous;
  for (std::uint32_t i = 0; i < 6; ++i) interleaved[i].fileOffset = 100 + 900 * i;
  EXPECT_EQ(ChooseSoundBufferAhead(interleaved, 1800, 600, shape), 500);
  // A silent start is stepped over; nothing but silence knows no better.
  std::vector<SoundChunk> silentFirst = contiguous;
  silentFirst[0].fileOffset = kSilent;
  EXPECT_EQ(ChooseSoundBufferAhead(silentFirst, 1800, 600, shape), 2000);
  for (SoundChunk& piece : silentFirst) piece.fileOffset = kSilent;
  EXPECT_EQ(ChooseSoundBufferAhead(silentFirst, 1800, 600, shape), 1998);
  EXPECT_EQ(ChooseSoundBufferAhead({}, 0, 600, shape), 1998);
}

}  // namespace
}  // namespace movielib::core::moviefile
