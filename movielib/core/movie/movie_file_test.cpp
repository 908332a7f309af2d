// Movie files: opened through the data handlers, movies read from them by
// the reader, and what is left when either fails.
#include <gtest/gtest.h>

#include "movie/live_movies.h"
#include "movie/movie_file_services.h"
#include "movie/movie_test_support.h"

namespace cincore::test_support {
namespace {

// Opens every path, and reads a one-track movie unless told to fail.
class FakeMovieFiles final : public MovieFileServices {
 public:
  // Fixed numbers let the tests tell which open made a record: 77 for a path and 88 for a file
  // handle; a clone is its source plus one.
  std::int32_t OpenForFile(const char*, std::uint32_t* record) override { return *record = 77, 0; }
  std::int32_t OpenForFileHandle(void*, std::uint32_t* record) override { return *record = 88, 0; }
  std::int32_t Clone(std::uint32_t record, std::uint32_t* clone) override { return *clone = record + 1, 0; }
  // Each closed record is appended in order, so the test can check which records a movie gave
  // back.
  std::int32_t Close(std::uint32_t record) override { return closed.push_back(record), 0; }
  std::int32_t PrepareToPlay(std::uint32_t) override { return 0; }
  std::int32_t ReadMovie(MovieRecord& movie, std::uint32_t offset) override {
    readAt = offset;
    // A failing read still leaves a video medium in the movie, so the test can see the half-read
    // movie's media disposed.
    if (readError != 0) {
      movie.video = std::make_unique<RecordingMedium>(MediaKind::kVideo, "video", log);
      return readError;
    }
    movie.duration = movie.playEnd = 1200;
    movie.sound.push_back(std::make_unique<RecordingMedium>(MediaKind::kSound, "sound0", log));
    return 0;
  }

  std::vector<std::uint32_t> closed;
  std::int32_t readError = 0;
  std::uint32_t readAt = 0;
  CallLog log = std::make_shared<std::vector<std::string>>();
};

class MovieFiles : public CoreWorld {
 protected:
  void SetUp() override {
    CoreWorld::SetUp();
    ASSERT_EQ(Call(kCoreEnterMovieLibrary), 0);
  }
  void TearDown() override {
    // Puts the default table back, so a later test does not reach a fake that has gone out of
    // scope.
    CoreWorld::TearDown();
    InstallMovieFileServices(nullptr);
  }
};

TEST_F(MovieFiles, WithoutADataHandlerTheFileBlockIsStillTheCallersToClose) {
  CinMovieFile file = 0;
  // No data handler opens this path, yet the file number is still filled in, and the caller has to
  // close it.
  EXPECT_EQ(CallWith(kCoreOpenMovieFile, CinOpenMovieFileArgs{"C:\\app\\none.mov", &file}), kCoreErrNoDataHandler);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(CallWith(kCoreOpenMovieFile, CinOpenMovieFileArgs{"C:\\app\\none.mov", nullptr}), kCoreErrParameter);
  CinMovie movie = 0;
  EXPECT_EQ(CallWith(kCoreNewMovieFromFile, CinNewMovieFromFileArgs{nullptr, file, 0, 0, 0, nullptr}),
            kCoreErrParameter);
  // A movie cannot be read from a block that holds no data-handler record, and the movie number
  // stays 0.
  EXPECT_NE(CallWith(kCoreNewMovieFromFile, CinNewMovieFromFileArgs{&movie, file, 0, 0, 0, nullptr}), 0);
  EXPECT_EQ(movie, 0u);
  // A block that holds no open file: closed all the same.
  EXPECT_EQ(CallWith(kCoreCloseMovieFile, CinMovieFileArgs{file}), kCoreErrBadMovie);
  EXPECT_EQ(CallWith(kCoreGetBlockHandleSize, CinBlockArgs{file}), 0);
  EXPECT_EQ(CallWith(kCoreCloseMovieFile, CinMovieFileArgs{file}), kCoreErrMovieFileLocked);
}

TEST_F(MovieFiles, AMovieReadFromAFileOwnsAClonedRecordAndAFailedReadLeavesNothing) {
  FakeMovieFiles files;
  InstallMovieFileServices(&files);
  CinMovieFile file = 0;
  ASSERT_EQ(CallWith(kCoreOpenMovieFile, CinOpenMovieFileArgs{"C:\\app\\a.mov", &file}), 0);
  CinMovie movie = 0;
  std::int16_t changed = 5;
  ASSERT_EQ(CallWith(kCoreNewMovieFromFile,
                     CinNewMovieFromFileArgs{&movie, file, 0, 0, CIN_NEW_MOVIE_ACTIVE, &changed}),
            0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(CallWith(kCoreGetMovieDuration, CinMovieArgs{movie}), 1200);
  EXPECT_EQ(CallWith(kCoreIsMovieActive, CinMovieArgs{movie}), 1);
  // The movie holds a clone of the file's record 77, which the fake numbers 78.
  EXPECT_EQ(TheLiveMovies().Find(movie)->dataHandlerRecord, 78u);

  EXPECT_EQ(CallWith(kCoreCloseMovieFile, CinMovieFileArgs{file}), 0);
  CallWith(kCoreDisposeMovie, CinMovieArgs{movie});
  // Closing the file closes 77, and disposing of the movie closes its own 78.
  EXPECT_EQ(files.closed, (std::vector<std::uint32_t>{77, 78}));

  files.readError = -2048;
  files.closed.clear();
  CinMovie failed = 0;
  // Reading at offset 512 fails with -2048; the half-read movie's record 88 is closed, its video
  // is disposed of and no number is handed out.
  EXPECT_EQ(CallWith(kCoreNewMovieFromFileHandle, CinNewMovieFromHandleArgs{&failed, nullptr, 512, 0}), -2048);
  EXPECT_EQ(files.readAt, 512u);
  EXPECT_EQ(failed, 0u);
  EXPECT_EQ(files.closed, std::vector<std::uint32_t>{88});  // the half-read movie's record
  EXPECT_EQ(files.log->back(), "video:Dispose");
  EXPECT_EQ(TheLiveMovies().size(), 0u);
}

}  // namespace
}  // namespace cincore::test_support
