#include "core/moviefile/avi_sound_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/moviefile/movie_file_errors.h"
#include "sample_movies.h"

namespace movielib::core::moviefile {
namespace {

struct SoundCase {
  std::uint32_t rate;
  std::uint16_t channels;
  std::uint16_t bits;
  std::uint32_t bytesPerChunk;
  bool video;
  std::vector<std::uint32_t> firstCounts;  // sample counts of the first pieces
};

moview::AviMovie SoundMovie(const SoundCase& c) {
  moview::SampleChoices choices;
  choices.frames = 10;
  choices.framesPerSecond = 10;
  choices.width = 8;
  choices.height = 4;
  choices.video = c.video;
  moview::AviMovie movie = moview::SampleAvi(choices);
  movie.sound = moview::AviSound{c.rate, c.channels, c.bits, moview::TestTone(c.rate, c.channels, c.bits, false),
                                 c.bytesPerChunk};
  return movie;
}

AviContents Read(const moview::Bytes& file, std::uint32_t offset = 0) {
  MemoryMovieData data(file);
  AviContents contents;
  EXPECT_EQ(ReadAviFile(data, offset, &contents), 0);
  return contents;
}

// One second of sound in chunks of every shape, written by the movie writer:
// each piece holds the stream's next bytes, no piece more than 4096 of them.
TEST(BuildAviSoundChunks, PiecesHoldTheStreamsBytesInOrder) {
  const SoundCase cases[] = {
      {22050, 2, 16, 6000, true, {1024, 476, 1024, 476}},
      {11025, 1, 8, 8192, false, {4096, 4096, 2833}},
      {11025, 1, 8, 0, true, {1103, 1103}},
      {8000, 2, 8, 100, false, {50, 50, 50}},
  };
  for (const SoundCase& c : cases) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " x " << c.bits << " bits, chunks of "
                                      << c.bytesPerChunk << ", absolute " << absolute);
      moview::AviMovie movie = SoundMovie(c);
      movie.absoluteIndexOffsets = absolute;
      movie.leading = moview::Bytes(100, 0x5A);
      const moview::Bytes file = moview::WriteAviFile(movie);
      const AviContents contents = Read(file, 100);
      ASSERT_TRUE(contents.sound);

      AviSoundChunks list;
      ASSERT_EQ(BuildAviSoundChunks(contents, &list), 0);
      ASSERT_GE(list.chunks.size(), c.firstCounts.size());
      for (std::size_t i = 0; i < c.firstCounts.size(); ++i) EXPECT_EQ(list.chunks[i].sampleCount, c.firstCounts[i]);
      const std::uint32_t frameBytes = c.channels * c.bits / 8u;
      const moview::Bytes& pcm = movie.sound->pcm;
      std::uint64_t frames = 0;
      for (const SoundChunk& piece : list.chunks) {
        const std::uint32_t bytes = piece.sampleCount * frameBytes;
        ASSERT_LE(bytes, kAviSoundPieceBytes);
        EXPECT_EQ(piece.startTime, static_cast<std::int32_t>((frames * 600 + c.rate / 2) / c.rate));
        EXPECT_EQ(piece.rate, 0x10000);
        ASSERT_LE(std::uint64_t{piece.fileOffset} + bytes, file.size());
        ASSERT_EQ(0, std::memcmp(&file[piece.fileOffset], &pcm[frames * frameBytes], bytes)) << frames;
        frames += piece.sampleCount;
      }
      EXPECT_EQ(frames * frameBytes, pcm.size());
      EXPECT_EQ(list.endTime, 600);
      EXPECT_EQ(AviSoundDuration(contents), 600);
    }
  }
}

TEST(BuildAviSoundChunks, StreamsWithoutSoundChunks) {
  AviSoundChunks list;
  list.endTime = 77;
  AviContents contents = Read(moview::WriteAviFile(SoundMovie({11025, 1, 8, 0, true, {}})));
  std::erase_if(contents.index, [](const AviIndexEntry& entry) { return entry.chunkId[2] == 'w'; });
  ASSERT_EQ(BuildAviSoundChunks(contents, &list), 0);
  EXPECT_TRUE(list.chunks.empty());
  EXPECT_EQ(list.endTime, 0);
  EXPECT_EQ(AviSoundDuration(contents), 0);

  // Chunks of no bytes give no pieces; without a sound stream there is no list.
  contents.index.push_back(AviIndexEntry{{'0', '1', 'w', 'b'}, 0, 4, 0});
  ASSERT_EQ(BuildAviSoundChunks(contents, &list), 0);
  EXPECT_TRUE(list.chunks.empty());
  contents.sound.reset();
  EXPECT_EQ(BuildAviSoundChunks(contents, &list), kNotAMovie);
  EXPECT_EQ(AviSoundDuration(contents), 0);
}

// An index may place chunks past the end of the file, or so far that the
// offset and the base overflow 32 bits: those pieces are silence of their
// length, and the sound after them keeps its time.
TEST(BuildAviSoundChunks, PiecesPastTheFilePlayAsSilence) {
  const moview::Bytes file = moview::WriteAviFile(SoundMovie({11025, 1, 8, 8192, false, {}}));
  const AviContents good = Read(file);
  AviSoundChunks expected;
  ASSERT_EQ(BuildAviSoundChunks(good, &expected), 0);
  ASSERT_EQ(expected.chunks.size(), 3u);  // 8192 bytes, then 2833

  struct Damage {
    const char* what;
    std::uint32_t offset;  // of the first chunk, before the base is added
    std::vector<bool> silent;
  };
  const std::uint32_t base = good.offsetBase;
  const Damage damages[] = {
      {"wholly past the end", static_cast<std::uint32_t>(file.size()), {true, true, false}},
      {"second piece past the end", static_cast<std::uint32_t>(file.size() - base - 4096), {false, true, false}},
      {"one byte past the end", static_cast<std::uint32_t>(file.size() - base - 8191), {false, true, false}},
      {"offset and base wrap", 0xFFFFFFFF - base + 1, {true, true, false}},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    AviContents contents = good;
    contents.index[0].offset = damage.offset;
    AviSoundChunks list;
    ASSERT_EQ(BuildAviSoundChunks(contents, &list), 0);
    ASSERT_EQ(list.chunks.size(), expected.chunks.size());
    for (std::size_t i = 0; i < list.chunks.size(); ++i) {
      const SoundChunk& piece = list.chunks[i];
      EXPECT_EQ(piece.fileOffset == kSilentSoundChunk, damage.silent[i]) << i;
      if (piece.fileOffset != kSilentSoundChunk) {
        EXPECT_LE(piece.fileOffset + piece.sampleCount, file.size()) << i;
      }
      EXPECT_EQ(piece.startTime, expected.chunks[i].startTime) << i;
      EXPECT_EQ(piece.sampleCount, expected.chunks[i].sampleCount) << i;
    }
    EXPECT_EQ(list.endTime, expected.endTime);
  }
}

AviContents HugeSoundIndex(std::size_t entries, std::uint32_t rate) {
  AviContents contents;
  contents.sound = AviSoundStream{1, 1, 1, rate, rate, 1, 8};
  contents.index.assign(entries, AviIndexEntry{{'0', '1', 'w', 'b'}, 0, 0, 0xFFFFFFFF});
  return contents;
}

// Seventeen chunks claiming 4 GB each would be seventeen million pieces:
// refused as a list that cannot be had, before anything is allocated.
TEST(BuildAviSoundChunks, IndexesMakingTooManyPiecesAreRefused) {
  AviSoundChunks list;
  list.endTime = 5;
  EXPECT_EQ(BuildAviSoundChunks(HugeSoundIndex(17, 11025), &list), kNoMemory);
  EXPECT_EQ(list.endTime, 5);
  ASSERT_EQ(BuildAviSoundChunks(HugeSoundIndex(1, 11025), &list), 0);
  EXPECT_EQ(list.chunks.size(), 1u << 20);
  EXPECT_EQ(list.chunks.back().fileOffset, kSilentSoundChunk);
}

// Eight million chunks of 4 GB of 8-bit mono: the frames times the time
// scale do not fit 64 bits, and the duration is held at the largest movie
// time instead of wrapping to a short one.
TEST(AviSoundDuration, HoldsDurationsBeyondSixtyFourBitProducts) {
  const AviContents contents = HugeSoundIndex(std::size_t{1} << 23, 0xFFFFFFFF);
  EXPECT_EQ(AviSoundDuration(contents), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(AviSoundDuration(HugeSoundIndex(1, 0xFFFFFFFF)), 600);
}

}  // namespace
}  // namespace movielib::core::moviefile
