// Movie files read into movie records through the file data handler: the
// header, colour table and user data a movie-atom file gives, and the
// errors each kind of file ends with while no media loader is installed.
#include <gtest/gtest.h>

#include <string>

#include "core/math/user_data.h"
#include "core/moviefile/movie_atom_reader.h"
#include "core/moviefile/movie_file_errors.h"
#include "core/moviefile/movie_record_reading.h"
#include "datahandler/data_handler_layer.h"
#include "datahandler/data_handler_test_support.h"
#include "movie/movie_life.h"
#include "movie/movie_record.h"
#include "sample_movies.h"

namespace cincore::test_support {
namespace {

namespace mf = movielib::core::moviefile;

class MovieRecordReading : public DataHandlerWorld {
 protected:
  // Reads the bytes as a movie file into a new record; its result.
  std::int32_t ReadInto(const moview::Bytes& file, std::unique_ptr<MovieRecord>& movie, std::uint32_t offset = 0) {
    WriteHost("c/app/movie.bin", std::string(file.begin(), file.end()));
    movie = NewMovieRecord();
    EXPECT_TRUE(movie);
    if (!movie || OpenDataHandlerForFile("C:\\app\\movie.bin", &movie->dataHandlerRecord) != 0) return 1;
    return ReadMovieIntoRecord(*movie, offset);
  }
  void Dispose(std::unique_ptr<MovieRecord> movie) {
    const std::uint32_t record = movie->dataHandlerRecord;
    DisposeMovieRecord(std::move(movie));
    CloseDataHandlerRecord(record);
  }
};

TEST_F(MovieRecordReading, AMovieAtomFileGivesItsHeaderColoursAndUserData) {
  moview::SampleChoices choices;
  choices.palette = true;
  choices.title = "Quay";
  moview::Movie written = moview::SampleMovie(choices);
  written.preferredVolume = 0x80;
  written.posterTime = 30;
  written.currentTime = 90;
  std::unique_ptr<MovieRecord> movie;
  // No decompressor is installed here: its video track loads no medium.
  EXPECT_EQ(ReadInto(moview::WriteMovieAtomFile(written), movie), mf::kNotAMovie);
  EXPECT_EQ(movie->timeScale, 600);
  EXPECT_EQ(movie->duration, 600);
  EXPECT_EQ(movie->preferredVolume, 0x80);
  EXPECT_EQ(movie->volume, 0x80);
  EXPECT_EQ(movie->posterTime, 30);
  EXPECT_EQ(movie->playStart, 90);
  EXPECT_EQ(movie->creationTime, mf::kMovieTimeShift);
  EXPECT_EQ(movie->matrix.w, 0x40000000);
  EXPECT_EQ(movie->colorTable.size(), 10u + 256 * 8);
  ASSERT_NE(movie->userData, nullptr);
  EXPECT_EQ(movielib::core::CountUserDataItems(static_cast<movielib::core::UserDataList>(movie->userData),
                                               movielib::core::UserDataType("\xA9nam")),
            1);
  Dispose(std::move(movie));
}

TEST_F(MovieRecordReading, EachKindEndsWithItsOwnError) {
  moview::Movie elsewhere = moview::SampleMovie({});
  elsewhere.tracks[0].dataInThisFile = false;
  moview::AviMovie noIndex = moview::SampleAvi({});
  noIndex.hasIndexFlag = false;
  moview::Bytes notMpeg = {0, 0, 1, 0xBA};
  notMpeg.resize(64, 0x33);
  const struct {
    const char* name;
    moview::Bytes file;
    std::int32_t error;
  } cases[] = {
      {"tracks elsewhere", moview::WriteMovieAtomFile(elsewhere), mf::kDataElsewhere},
      {"an AVI without its index", moview::WriteAviFile(noIndex), mf::kNotAMovie},
      // No decoder takes it, and at the file's start it is tried as atoms.
      {"an MPEG stream at the start", moview::WriteMpegSystemStream(moview::SampleMpeg({})), mf::kBadMovieAtoms},
      {"a pack start that is neither", notMpeg, mf::kBadMovieAtoms},
      {"a short file", moview::Bytes(11, 0), -39},
  };
  for (const auto& c : cases) {
    std::unique_ptr<MovieRecord> movie;
    EXPECT_NE(ReadInto(c.file, movie), 0) << c.name;
    EXPECT_EQ(ReadMovieIntoRecord(*movie, 0), c.error) << c.name;
    Dispose(std::move(movie));
  }
}

}  // namespace
}  // namespace cincore::test_support
