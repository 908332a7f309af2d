/*
 * Tests the AVI reader and the video sample table against files made by the sample movie writer.
 * Each test writes a file, reads it back through an in-memory MovieData with ReadAviFile, and
 * checks the contents or the table built from them. Several tests first edit the written bytes (an
 * index entry's size, main-header fields, the RIFF form type) and then check that the reader
 * refuses the file or holds its numbers in range.
 */
#include "core/moviefile/avi_reader.h"
#include "core/moviefile/avi_sound_chunks.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/moviefile/movie_file_errors.h"
#include "platform/byte_fields.h"
#include "sample_movies.h"

namespace movielib::core::moviefile {
namespace {

// Fifteen frames at 15 per second make one second of video, so durations come out at 600 in the
// 600-per-second time scale and frames are 40 units apart. The 16-bit stereo sound and the palette
// exercise both stream kinds and the colour table.
moview::SampleChoices Choices() {
  moview::SampleChoices choices;
  choices.frames = 15;
  choices.framesPerSecond = 15;
  choices.width = 20;
  choices.height = 10;
  choices.soundRate = 11025;
  choices.bits = 16;
  choices.channels = 2;
  choices.palette = true;
  return choices;
}

// offset is where the AVI starts within the bytes, so files with leading bytes are read at their
// start rather than at 0.
std::int16_t Read(const moview::Bytes& file, AviContents* contents, std::uint32_t offset = 0) {
  MemoryMovieData data(file);
  return ReadAviFile(data, offset, contents);
}

// Both kinds of index offset, with and without leading bytes, must lead to the same frame bytes.
// The memcmp against the written frames checks that offsetBase turns each index offset into the
// frame's real place in the file.
TEST(ReadAviFile, ReadsStreamsIndexAndFramesWhereverTheOffsetsCount) {
  for (const bool absolute : {false, true}) {
    for (const std::uint32_t leading : {0u, 100u}) {
      SCOPED_TRACE(testing::Message() << "absolute " << absolute << ", leading " << leading);
      moview::AviMovie movie = moview::SampleAvi(Choices());
      movie.absoluteIndexOffsets = absolute;
      movie.leading = moview::Bytes(leading, 0x11);
      const moview::Bytes file = moview::WriteAviFile(movie);
      AviContents contents;
      ASSERT_EQ(Read(file, &contents, leading), 0);
      EXPECT_EQ(contents.totalFrames, 15u);
      EXPECT_EQ(contents.duration, 600);
      EXPECT_EQ(contents.width, 20u);
      ASSERT_TRUE(contents.video);
      EXPECT_EQ(contents.video->streamNumber, 0u);
      EXPECT_EQ(contents.video->bitmap.bitCount, 8);
      EXPECT_EQ(contents.video->colours.size(), 256u);
      // The palette is read in entry order, so entry 7 holds the writer's seventh colour.
      EXPECT_EQ(contents.video->colours[7].red, 7);
      ASSERT_TRUE(contents.sound);
      EXPECT_EQ(contents.sound->streamNumber, 1u);
      EXPECT_EQ(contents.sound->samplesPerSecond, 11025u);
      EXPECT_EQ(contents.sound->channels, 2);
      EXPECT_EQ(AviSoundDuration(contents), 600);

      SampleTable table;
      std::int32_t duration = 0;
      ASSERT_EQ(BuildAviVideoTable(contents, &table, &duration), 0);
      EXPECT_EQ(duration, 600);
      // Fifteen frame rows plus the end row.
      ASSERT_EQ(table.entries.size(), 16u);
      for (std::size_t n = 0; n < 15; ++n) {
        const SampleEntry& row = table.entries[n];
        // The rows are 600 / 15 = 40 units apart: row 3 starts at 120.
        EXPECT_EQ(row.time, static_cast<std::int32_t>(n * 40));
        EXPECT_EQ(row.flags, kSampleSync);
        ASSERT_EQ(row.size, movie.video->frames[n].size());
        // Bounds the memcmp that follows to the file's bytes.
        ASSERT_LE(row.offset + row.size, file.size());
        EXPECT_EQ(0, std::memcmp(&file[row.offset], movie.video->frames[n].data(), row.size)) << n;
      }
      EXPECT_EQ(table.entries[15].flags, kSampleEnd);
      EXPECT_EQ(table.frameCount, 15u);
    }
  }
}

// Each file below is refused: a main header without the has-index flag, a file with no idx1 chunk,
// 12 bytes holding only the RIFF id, size and form type, a file cut off after 200 bytes, and a
// RIFF file of another form.
TEST(ReadAviFile, FilesWithoutIndexOrChunksAreNoMovies) {
  AviContents contents;
  moview::AviMovie noFlag = moview::SampleAvi(Choices());
  noFlag.hasIndexFlag = false;
  EXPECT_EQ(Read(moview::WriteAviFile(noFlag), &contents), kNotAMovie);
  moview::AviMovie noIndex = moview::SampleAvi(Choices());
  noIndex.writeIndex = false;
  EXPECT_EQ(Read(moview::WriteAviFile(noIndex), &contents), kNotAMovie);
  const moview::Bytes whole = moview::WriteAviFile(moview::SampleAvi(Choices()));
  EXPECT_EQ(Read(moview::Bytes(whole.begin(), whole.begin() + 12), &contents), kNotAMovie);
  EXPECT_EQ(Read(moview::Bytes(whole.begin(), whole.begin() + 200), &contents), kNotAMovie);
  moview::Bytes renamed = whole;
  // Bytes 8 to 11 hold the RIFF form type.
  std::memcpy(&renamed[8], "WAVE", 4);
  EXPECT_EQ(Read(renamed, &contents), kNotAMovie);
}

// An index entry cannot claim more bytes than the file holds: buffers are
// sized from the largest entry, so one such claim would cost gigabytes.
TEST(ReadAviFile, IndexEntriesLargerThanTheFileAreRefused) {
  const moview::Bytes whole = moview::WriteAviFile(moview::SampleAvi(Choices()));
  // Eight bytes past "idx1" skip the chunk's id and size to the first entry. The size just before
  // that, divided by 16 bytes per entry, gives the entry count.
  const std::size_t idx1 = std::string(whole.begin(), whole.end()).rfind("idx1") + 8;
  const std::size_t entries = platform::LoadLittleEndianU32(&whole[idx1 - 4]) / 16;
  ASSERT_GT(entries, 2u);
  const auto fileSize = static_cast<std::uint32_t>(whole.size());
  struct Case {
    const char* name;
    std::size_t entry;
    std::uint32_t size;
    std::int16_t result;
  } cases[] = {
      {"the first entry, every byte", 0, 0xFFFFFFFF, kNotAMovie},
      {"the last entry, one byte past the file", entries - 1, fileSize + 1, kNotAMovie},
      {"a middle entry, the whole file", 1, fileSize, 0},
  };
  for (const Case& c : cases) {
    moview::Bytes file = whole;
    // The size is the fourth 4-byte field of a 16-byte entry (id, flags, offset, size). A size
    // equal to the file's length is still accepted; one byte more is refused.
    platform::StoreField(&file[idx1 + 16 * c.entry + 12], c.size, 4, platform::ByteOrder::kLittle);
    AviContents contents;
    EXPECT_EQ(Read(file, &contents), c.result) << c.name;
  }
}

// The table is as long as the index makes it: an index with more video
// chunks than the header's frame count does not write past the table.
TEST(BuildAviVideoTable, SizedFromTheIndexNotFromTheHeader) {
  const moview::Bytes file = moview::WriteAviFile(moview::SampleAvi(Choices()));
  AviContents contents;
  ASSERT_EQ(Read(file, &contents), 0);
  // A header frame count of 0, 3 or 1000 still gives 16 rows, because the rows come from the
  // index.
  for (const std::uint32_t claimed : {0u, 3u, 1000u}) {
    contents.totalFrames = claimed;
    SampleTable table;
    std::int32_t duration = 0;
    ASSERT_EQ(BuildAviVideoTable(contents, &table, &duration), 0);
    EXPECT_EQ(table.entries.size(), 16u) << claimed;
    EXPECT_EQ(table.entries.back().flags, kSampleEnd);
  }
  // Lists and timeless chunks are not frames.
  contents.index[0].flags |= 0x100;
  // With entry 0 marked timeless and entry 2 marked as a list, two rows fewer are built: 16
  // becomes 14.
  contents.index[2].flags |= 0x1;
  SampleTable table;
  std::int32_t duration = 0;
  ASSERT_EQ(BuildAviVideoTable(contents, &table, &duration), 0);
  EXPECT_EQ(table.entries.size(), 14u);
}

TEST(ReadAviFile, StreamsWithoutARateAreLeftOutNotDividedBy) {
  moview::AviMovie movie = moview::SampleAvi(Choices());
  movie.video->microsecondsPerFrame = 0;
  movie.sound->rate = 0;
  AviContents contents;
  ASSERT_EQ(Read(moview::WriteAviFile(movie), &contents), 0);
  EXPECT_FALSE(contents.video);
  EXPECT_FALSE(contents.sound);
  // Without a sound stream, the duration is 0.
  EXPECT_EQ(AviSoundDuration(contents), 0);
}

TEST(ReadAviFile, DurationsOfLongFilesDoNotOverflow) {
  moview::AviMovie movie = moview::SampleAvi(Choices());
  moview::Bytes file = moview::WriteAviFile(movie);
  // Claim four billion frames of an hour each in the main header.
  const std::size_t avih = std::string(file.begin(), file.end()).find("avih") + 8;
  // Avih's first and fifth 32-bit fields, the time per frame and the frame count, are both set to
  // 0xFFFFFFFF. Their product times 600 is far past 64 bits, and the duration must be held at
  // 0x7FFFFFFF.
  for (std::size_t i : {avih, avih + 16}) file[i] = file[i + 1] = file[i + 2] = file[i + 3] = 0xFF;
  AviContents contents;
  ASSERT_EQ(Read(file, &contents), 0);
  EXPECT_EQ(contents.duration, 0x7FFFFFFF);
}

}  // namespace
}  // namespace movielib::core::moviefile
