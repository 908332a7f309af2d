// Movie items over the movie library, the registry and the controller as
// built, with movies our writer makes, in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/frame_window_test_support.h"
#include "movie/movie_layer.h"
#include "movies/cinevo_list.h"
#include "platform/testing/temp_folder.h"
#include "sample_movies.h"
#include "win/kernel.h"

namespace framework::test_support {

class MovieItemsPlayingTest : public FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* file : {CINBAR_COMPONENT, CINFILE_COMPONENT, RAWDCMP_COMPONENT}) {
      std::filesystem::copy_file(file, folder_.Host(std::filesystem::path(file).filename().string()));
    }
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.Host("").c_str()));
    ASSERT_EQ(movieInit(nullptr), 0);
    moview::SampleChoices choices;
    choices.frames = 30;  // three seconds
    choices.depth = 24;
    path_ = WriteMovie("three.mov", moview::SampleMovie(choices));
  }
  void TearDown() override {
    DeleteMovieList();
    movieTerm();
    FrameWindowTest::TearDown();
  }

  // The movie written into the test's folder; its path.
  std::string WriteMovie(const std::string& name, const moview::Movie& movie) {
    const moview::Bytes bytes = moview::WriteMovieAtomFile(movie);
    folder_.WriteHost(name, std::string(bytes.begin(), bytes.end()));
    return folder_.Host(name);
  }

  platform::test_hooks::TempFolder folder_;
  std::string path_;
};

}  // namespace framework::test_support
