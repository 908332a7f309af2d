// Movie files read through the file data handler as the registry finds it:
// a movie file of its own, and a movie inside a larger file (an archive's
// resource) read at its offset.
#include <gtest/gtest.h>

#include <string>

#include "core/moviefile/avi_reader.h"
#include "core/moviefile/data_handler_movie_data.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/movie_file_kind.h"
#include "core/moviefile/sample_table_builder.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_test_support.h"
#include "sample_movies.h"

namespace cincore::test_support {
namespace {

using namespace movielib::core::moviefile;

// Byte-for-byte copy, used to write host files and compare samples.
std::string AsText(const moview::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MovieThroughDataHandler : public DataHandlerWorld {
 protected:
  // Returns 0 when the open fails, with the failure recorded; callers assert a nonzero record.
  BlockHandle Open(const char* path) {
    BlockHandle record = 0;
    EXPECT_EQ(OpenDataHandlerForFile(path, &record), 0);
    return record;
  }
};

// Which reader the head of the data names, and what it reads.
class KindReaders final : public MovieFileReaders {
 public:
  // Records which reader ReadMovieFile chose from the head of the data and keeps what that reader
  // read. The MPEG reader always fails with kBadStream.
  explicit KindReaders(MovieData& data) : data_(data) {}
  std::int16_t ReadMoovMovie(std::uint32_t offset) override {
    kind = "moov";
    return ReadMovieAtoms(data_, offset, {}, &atoms);
  }
  std::int16_t ReadAVIMovie(std::uint32_t offset) override {
    kind = "avi";
    return ReadAviFile(data_, offset, &avi);
  }
  std::int16_t ReadMPEGMovie(std::uint32_t) override {
    kind = "mpeg";
    return kBadStream;
  }
  std::string kind;
  MovieAtomContents atoms;
  AviContents avi;

 private:
  MovieData& data_;
};

TEST_F(MovieThroughDataHandler, AMovieFileReadsIntoItsSampleTable) {
  moview::SampleChoices choices;
  choices.soundRate = 8000;
  const moview::Movie movie = moview::SampleMovie(choices);
  WriteHost("c/app/Harbour.mov", AsText(moview::WriteMovieAtomFile(movie)));
  // The path differs in case and separators from the host file written above, so the handler layer
  // must map one to the other.
  const BlockHandle record = Open("C:\\app\\harbour.mov");
  ASSERT_NE(record, 0u);
  DataHandlerMovieData data(record);
  KindReaders readers(data);
  ASSERT_EQ(ReadMovieFile(data, 0, readers), 0);
  EXPECT_EQ(readers.kind, "moov");
  ASSERT_TRUE(readers.atoms.video);
  EXPECT_EQ(readers.atoms.sounds.size(), 1u);
  TrackTables tables;
  ASSERT_EQ(FindTrackTables(readers.atoms.video->trackAtoms, &tables), 0);
  SampleTable table;
  ASSERT_EQ(BuildSampleTable(tables, readers.atoms.header.timeScale, readers.atoms.header.duration,
                             readers.atoms.fileSize, &table), 0);
  // One row per frame plus the end row.
  EXPECT_EQ(table.entries.size(), choices.frames + 1);
  std::string frame(table.entries[3].size, '\0');
  // Reads the frame back through the record at the table's offset, checking that the offsets are
  // file offsets.
  ASSERT_TRUE(ReadMovieData(record, frame.data(), table.entries[3].offset, table.entries[3].size));
  EXPECT_EQ(frame, AsText(movie.tracks[0].samples[3].data));
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

TEST_F(MovieThroughDataHandler, MoviesInsideALargerFileReadAtTheirOffset) {
  moview::Movie movie = moview::SampleMovie({});
  const std::uint32_t at = 4096;
  moview::AviMovie avi = moview::SampleAvi({});
  // Both movies are written for their place inside the archive: the atom movie at 4096, and the
  // AVI after it and 10 padding bytes, with index offsets counted from the archive's start.
  const moview::Bytes first = moview::WriteMovieAtomFile(movie, at);
  avi.absoluteIndexOffsets = true;
  const std::uint32_t aviAt = at + static_cast<std::uint32_t>(first.size()) + 10;
  const moview::Bytes second = moview::WriteAviFile(avi, aviAt);
  std::string archive(at, 'V');
  archive += AsText(first) + std::string(10, 'V') + AsText(second) + std::string(100, 'V');
  WriteHost("c/app/data.vlk", archive);
  const BlockHandle record = Open("C:\\app\\DATA.VLK");
  ASSERT_NE(record, 0u);
  DataHandlerMovieData data(record);

  KindReaders atoms(data);
  ASSERT_EQ(ReadMovieFile(data, at, atoms), 0);
  EXPECT_EQ(atoms.kind, "moov");
  ASSERT_TRUE(atoms.atoms.video);
  TrackTables tables;
  SampleTable table;
  ASSERT_EQ(FindTrackTables(atoms.atoms.video->trackAtoms, &tables), 0);
  // The table's offsets are archive offsets, so the bytes at them are the first written sample.
  ASSERT_EQ(BuildSampleTable(tables, 600, atoms.atoms.header.duration, atoms.atoms.fileSize, &table), 0);
  EXPECT_EQ(archive.substr(table.entries[0].offset, table.entries[0].size), AsText(movie.tracks[0].samples[0].data));

  KindReaders riff(data);
  ASSERT_EQ(ReadMovieFile(data, aviAt, riff), 0);
  EXPECT_EQ(riff.kind, "avi");
  std::int32_t duration = 0;
  // Row 1 of the AVI table must hold the second written frame, read from the archive at its
  // absolute offset.
  ASSERT_EQ(BuildAviVideoTable(riff.avi, &table, &duration), 0);
  EXPECT_EQ(archive.substr(table.entries[1].offset, table.entries[1].size), AsText(avi.video->frames[1]));
  EXPECT_EQ(CloseDataHandlerRecord(record), 0);
}

TEST_F(MovieThroughDataHandler, AHandleOfNoRecordReadsNothing) {
  // 0x12345 names no record: reads and sizes give kNotAMovie, hints give kDataElsewhere.
  DataHandlerMovieData data(0x12345);
  std::uint8_t byte = 0;
  std::uint32_t size = 0;
  EXPECT_EQ(data.Read(0, &byte, 1), kNotAMovie);
  EXPECT_EQ(data.GetSize(&size), kNotAMovie);
  EXPECT_EQ(data.HintRange(0, 1), kDataElsewhere);
}

}  // namespace
}  // namespace cincore::test_support
