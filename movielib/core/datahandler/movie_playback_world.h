// A data-handler world in which movies play: the test's clock from a start
// time, the null sound device carrying what is played at a rate the test
// reads back (when the world plays sound), and a window of the layer that
// the movies draw into. Movies opened through it are disposed at its end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cincore/movie_calls.h"
#include "datahandler/data_handler_test_support.h"
#include "win/user.h"

namespace cincore::test_support {

struct MoviePlaybackSetup {
  std::uint32_t startMs = 100000;
  std::uint32_t soundRate = 0;  // 0: the world plays no sound
  int width = 160;
  int height = 120;
  bool visible = true;
};

class MoviePlaybackWorld : public DataHandlerWorld {
 protected:
  explicit MoviePlaybackWorld(MoviePlaybackSetup setup) : setup_(setup) {}

  void BeforeRegistryStarts() override;
  void SetUp() override;
  void TearDown() override;

  // The bytes as C:\app\<name>, opened as a movie in the window given (the
  // world's when none), active; 0, and the error in *error, when it does
  // not open.
  CinMovie OpenMovie(const std::string& bytes, const std::string& name, std::int32_t* error = nullptr,
                     HWND window = nullptr);
  template <typename Bytes>
  CinMovie OpenMovie(const Bytes& bytes, const std::string& name, std::int32_t* error = nullptr,
                     HWND window = nullptr) {
    return OpenMovie(std::string(bytes.begin(), bytes.end()), name, error, window);
  }
  void DisposeMovie(CinMovie movie);

  // Runs the movie's task every taskMs from `from` to `to` (milliseconds
  // after the start time), the null device keeping up in between.
  void PlayBetween(CinMovie movie, std::uint32_t from, std::uint32_t to, std::uint32_t taskMs = 35) const;

  // Whether the window's top-left shows the picture (of the size, top row
  // first, four bytes a pixel: blue, green, red, unused) as the layer shows
  // it: drawn into a bitmap like the window's and read back.
  static ::testing::AssertionResult Shows(HWND window, const std::vector<std::uint8_t>& bgrx, int width, int height);

  // Lets the windows be seen: their messages are taken for that long, in
  // real time.
  static void ShowFor(std::uint32_t ms);

  const MoviePlaybackSetup& Setup() const { return setup_; }

  HWND window_ = nullptr;
  std::vector<CinMovie> movies_;

 private:
  MoviePlaybackSetup setup_;
};

}  // namespace cincore::test_support
