// Engine movie objects over the movie library, the registry and the
// controller as built: opening from files and archives, attaching to a
// window, playing on the clock, and what the controller reports back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "audio/drivers/drivers_test_hooks.h"
#include "audio/drivers/output_drivers.h"
#include "audio/mixer/dado_rez.h"
#include "audio/mixer/output_driver.h"
#include "movie/movie_layer.h"
#include "movie_world_test_support.h"
#include "platform/testing/desktop.h"
#include "platform/testing/audio.h"
#include "platform/testing/desktop.h"

namespace {

using vorlak::movie::test_support::Events;
using vorlak::movie::test_support::LayerTestMovie;
using vorlak::movie::test_support::MovieWorld;

constexpr COLORREF kWhite = RGB(255, 255, 255);

class MovieObjects : public MovieWorld {
 protected:
  void SetUp() override {
    MovieWorld::SetUp();
    if (HasFatalFailure()) return;
    Start();
  }

  // A movie attached at (left, top) in its natural size and shown.
  Movi* Shown(const moview::Bytes& bytes, std::int16_t left, std::int16_t top, Events* events = nullptr) {
    Movi* movie = OpenFile(bytes);
    EXPECT_NE(movie, nullptr);
    if (movie == nullptr) return nullptr;
    MovieRect bounds{};
    movieGetNaturalBounds(movie, &bounds);
    const MovieRect at{left, top, static_cast<std::int16_t>(left + bounds.right),
                       static_cast<std::int16_t>(top + bounds.bottom)};
    EXPECT_EQ(movieAttach(movie, window_, at, events != nullptr ? &Events::Record : nullptr,
                          reinterpret_cast<std::uintptr_t>(events)),
              0);
    EXPECT_EQ(movieSetVisible(movie, 1), 0);
    return movie;
  }
};

TEST_F(MovieObjects, PlaysOverItsRectangleAndReportsStartAndEnd) {
  Events events;
  Movi* movie = Shown(LayerTestMovie(10), 40, 30, &events);
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movieGetDuration(movie), 1000);
  EXPECT_EQ(movieGetStatus(movie), kMovieStatusAttached);

  ASSERT_EQ(movieStart(movie, 1), 0);
  EXPECT_NE(movieGetStatus(movie) & kMovieStatusPlaying, 0);
  ASSERT_FALSE(events.codes.empty());
  EXPECT_EQ(events.codes.front(), kMovieEventStarted);
  Play(movie, 400);
  EXPECT_GE(movieGetTime(movie), 300);
  // The frame is drawn in the movie's rectangle, its last rows too; the
  // window around it stays.
  EXPECT_NE(Pixel(41, 31), kWhite);
  EXPECT_NE(Pixel(56, 42), kWhite);
  EXPECT_NE(Pixel(56, 53), kWhite);
  EXPECT_EQ(Pixel(56, 29), kWhite);
  EXPECT_EQ(Pixel(38, 28), kWhite);
  EXPECT_EQ(Pixel(73, 55), kWhite);
  EXPECT_EQ(Pixel(150, 100), kWhite);

  Play(movie, 900);
  EXPECT_EQ(movieGetStatus(movie) & kMovieStatusPlaying, 0);
  EXPECT_EQ(movieGetTime(movie), 1000);
  EXPECT_EQ(events.codes.back(), kMovieEventEnded);
}

TEST_F(MovieObjects, AStopBeforeTheEndReportsAStopAndKeepsTheTime) {
  Events events;
  Movi* movie = Shown(LayerTestMovie(10), 0, 0, &events);
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(movieStart(movie, 0), 0);
  Play(movie, 300);
  ASSERT_EQ(movieStop(movie), 0);
  EXPECT_EQ(events.codes.back(), kMovieEventStopped);
  const std::int32_t stoppedAt = movieGetTime(movie);
  EXPECT_GE(stoppedAt, 200);
  EXPECT_LT(stoppedAt, 1000);
  Play(movie, 300);
  EXPECT_EQ(movieGetTime(movie), stoppedAt);
}

TEST_F(MovieObjects, ACallbackThatThrowsDoesNotStopTheMovie) {
  Movi* movie = OpenFile(LayerTestMovie(10));
  ASSERT_NE(movie, nullptr);
  const auto throwing = [](Movi*, std::int16_t*, std::uintptr_t) { throw std::runtime_error("client fault"); };
  ASSERT_EQ(movieAttach(movie, window_, MovieRect{}, throwing, 0), 0);
  EXPECT_EQ(movieStart(movie, 0), 0);
  Play(movie, 200);
  EXPECT_NE(movieGetStatus(movie) & kMovieStatusPlaying, 0);
  EXPECT_EQ(movieStop(movie), 0);
}

TEST_F(MovieObjects, AResourceMovieOpensAtItsPlaceInTheArchive) {
  const ResRef second = OpenResource({LayerTestMovie(10), LayerTestMovie(20)}, 2);
  ASSERT_NE(second, 0u);
  Movi* movie = Keep(movieOpenResource(second, 0));
  ASSERT_NE(movie, nullptr) << movieGetError();
  EXPECT_EQ(movieGetDuration(movie), 2000);
  MovieRect natural{};
  ASSERT_EQ(movieGetNaturalBounds(movie, &natural), 0);
  EXPECT_EQ(natural.right, 32);
  EXPECT_EQ(natural.bottom, 24);
  // It plays from there like a file.
  ASSERT_EQ(movieAttach(movie, window_, MovieRect{10, 10, 42, 34}, nullptr, 0), 0);
  movieSetVisible(movie, 1);
  ASSERT_EQ(movieStart(movie, 1), 0);
  Play(movie, 300);
  EXPECT_NE(Pixel(20, 20), kWhite);
}

TEST_F(MovieObjects, FailedOpensLeaveNothingAndSayWhy) {
  EXPECT_EQ(movieOpenFile(FileSpec("R:\\NOSUCH.MOV"), 0), nullptr);
  EXPECT_EQ(movieGetError(), kFileErrNotFound);

  WriteHost("ram/NOTAMOVIE.MOV", std::string(4000, 'x'));
  EXPECT_EQ(movieOpenFile(FileSpec("R:\\NOTAMOVIE.MOV"), 0), nullptr);
  const MovieErr refused = movieGetError();
  EXPECT_TRUE(refused == kMovieErrBadMovie || refused == kMovieErrNotMovie) << refused;

  // A resource that is gone.
  OpenResource({LayerTestMovie(10)}, 1);
  EXPECT_EQ(movieOpenResource(0, 0), nullptr);
  EXPECT_NE(movieGetError(), 0);

  // Without the layer started.
  movieTerm();
  EXPECT_EQ(OpenFile(LayerTestMovie(10)), nullptr);
  EXPECT_EQ(movieGetError(), kMovieErrLibraryMissing);
}

TEST_F(MovieObjects, CallsCheckTheObjectAndItsState) {
  Movi* movie = OpenFile(LayerTestMovie(10));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movieStart(movie, 0), kMovieErrNotAttached);
  EXPECT_EQ(movieSetVisible(movie, 1), kMovieErrNotAttached);
  EXPECT_EQ(movieDetach(movie), kMovieErrNotAttached);
  EXPECT_EQ(movieAttach(movie, nullptr, MovieRect{}, nullptr, 0), kMovieErrNotWindow);
  EXPECT_EQ(movieSetRate(movie, 0), kMovieErrZeroRate);

  ASSERT_EQ(movieAttach(movie, window_, MovieRect{}, nullptr, 0), 0);
  EXPECT_EQ(movieAttach(movie, window_, MovieRect{}, nullptr, 0), kMovieErrAttached);
  EXPECT_EQ(movieDispose(movie), kMovieErrAttached);
  EXPECT_EQ(movieGetDuration(movie), 1000);  // still there
  ASSERT_EQ(movieStart(movie, 0), 0);
  EXPECT_EQ(movieStart(movie, 0), kMovieErrPlaying);
  EXPECT_EQ(movieSetTime(movie, 0), kMovieErrPlaying);
  movieStop(movie);

  alignas(8) unsigned char notOne[256] = {};
  Movi* bogus = reinterpret_cast<Movi*>(notOne);
  EXPECT_EQ(movieStart(bogus, 0), kMovieErrNotMovi);
  EXPECT_EQ(movieGetTime(bogus), -1);
  EXPECT_EQ(movieGetDuration(nullptr), -1);
  EXPECT_EQ(movieGetStatus(nullptr), -1);
  EXPECT_EQ(movieGetRate(nullptr), 0);
  EXPECT_EQ(movieGetError(), kMovieErrNotMovi);
}

TEST_F(MovieObjects, TimesAndSelectionsBeyondTheEndAreCut) {
  Movi* movie = OpenFile(LayerTestMovie(30));
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(movieGetDuration(movie), 3000);
  EXPECT_EQ(movieSetTime(movie, 5000), kMovieErrOutside);
  EXPECT_EQ(movieGetTime(movie), 3000);
  EXPECT_EQ(movieSetTime(movie, 1500), 0);
  EXPECT_EQ(movieGetTime(movie), 1500);

  ASSERT_EQ(movieAttach(movie, window_, MovieRect{}, nullptr, 0), 0);
  EXPECT_EQ(movieGetTime(movie), 1500);  // the controller was put there
  EXPECT_EQ(movieSetSelection(movie, 1000, 5000), kMovieErrOutside);
  EXPECT_NE(movieGetStatus(movie) & kMovieStatusSelection, 0);
  // Playing the selection ends at its end, the movie's.
  EXPECT_EQ(movieSetTime(movie, 1000), 0);
  ASSERT_EQ(movieStart(movie, 0), 0);
  Play(movie, 2300);
  EXPECT_EQ(movieGetTime(movie), 3000);

  EXPECT_EQ(movieSetSelection(movie, 4000, 10), kMovieErrOutside);
  EXPECT_EQ(movieGetStatus(movie) & kMovieStatusSelection, 0);
  EXPECT_EQ(movieSetSelection(movie, 500, 1000), 0);
  EXPECT_NE(movieGetStatus(movie) & kMovieStatusSelection, 0);
}

TEST_F(MovieObjects, LoopFlagsAndTheRateAreKept) {
  Movi* movie = OpenFile(LayerTestMovie(10));
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movieGetRate(movie), 0x10000);
  EXPECT_EQ(movieSetLoop(movie, kMovieLoop | kMoviePalindrome), 0);
  EXPECT_EQ(movieGetStatus(movie), kMovieStatusLoop | kMovieStatusPalindrome);
  ASSERT_EQ(movieAttach(movie, window_, MovieRect{}, nullptr, 0), 0);
  EXPECT_EQ(movieSetLoop(movie, kMovieLoop), 0);
  EXPECT_EQ(movieSetRate(movie, 0x20000), 0);
  ASSERT_EQ(movieStart(movie, 0), 0);
  EXPECT_EQ(movieGetRate(movie), 0x20000);
  // Looping, a play past the end goes on.
  Play(movie, 700);
  EXPECT_NE(movieGetStatus(movie) & kMovieStatusPlaying, 0);
  movieStop(movie);
}

// Loop and selection changed while a movie is detached reach its controller
// at the next attach, what is turned off too: a cleared selection no longer
// stops the movie short, and a movie no longer looping plays once and
// reports its end (a script waiting for that end would otherwise wait for
// ever).
TEST_F(MovieObjects, LoopAndSelectionChangedWhileDetachedReachTheController) {
  using Change = void (*)(Movi*);
  const Change none = [](Movi*) {};
  const Change select = [](Movi* m) { ASSERT_EQ(movieSetSelection(m, 0, 1000), 0); };
  const Change unselect = [](Movi* m) { ASSERT_EQ(movieSetSelection(m, 0, 0), 0); };
  const Change loop = [](Movi* m) { ASSERT_EQ(movieSetLoop(m, kMovieLoop | kMoviePalindrome), 0); };
  const Change unloop = [](Movi* m) { ASSERT_EQ(movieSetLoop(m, 0), 0); };
  struct Case {
    const char* what;
    std::uint32_t frames;
    Change attached;        // while first attached
    Change detached;        // then, while detached
    bool ends;              // played long enough, the movie has stopped
    std::int32_t from, to;  // where it stopped
  };
  const Case cases[] = {
      {"selection cleared", 30, select, unselect, true, 3000, 3000},
      {"looping turned off", 10, loop, unloop, true, 1000, 1000},
      {"selection made", 30, none, select, true, 900, 1000},
      {"looping turned on", 10, none, loop, false, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events events;
    Movi* movie = OpenFile(LayerTestMovie(c.frames));
    ASSERT_NE(movie, nullptr);
    const MovieRect at{0, 0, 32, 24};
    ASSERT_EQ(movieAttach(movie, window_, at, &Events::Record, reinterpret_cast<std::uintptr_t>(&events)), 0);
    c.attached(movie);
    ASSERT_EQ(movieDetach(movie), 0);
    c.detached(movie);
    ASSERT_EQ(movieAttach(movie, window_, at, &Events::Record, reinterpret_cast<std::uintptr_t>(&events)), 0);
    ASSERT_EQ(movieSetVisible(movie, 1), 0);
    ASSERT_EQ(movieStart(movie, 0), 0);
    Play(movie, c.frames * 100 + 500);
    EXPECT_EQ((movieGetStatus(movie) & kMovieStatusPlaying) == 0, c.ends);
    const std::int32_t time = movieGetTime(movie);
    EXPECT_GE(time, c.from);
    EXPECT_LE(time, c.to);
    ASSERT_FALSE(events.codes.empty());
    if (c.ends) {
      EXPECT_EQ(events.codes.back(),
                time == static_cast<std::int32_t>(c.frames * 100) ? kMovieEventEnded : kMovieEventStopped);
    }
    movieStop(movie);
  }
}

TEST_F(MovieObjects, DisablingHoldsPlayingMoviesAndEnablingRestartsOnlyThose) {
  Movi* playing = Shown(LayerTestMovie(20), 0, 0);
  Movi* waiting = Shown(LayerTestMovie(20), 50, 0);
  ASSERT_TRUE(playing != nullptr && waiting != nullptr);
  ASSERT_EQ(movieStart(playing, 0), 0);
  Play(playing, 200);
  ASSERT_EQ(movieEnable(0), 0);
  const std::int32_t heldAt = movieGetTime(playing);
  EXPECT_NE(movieGetStatus(playing) & kMovieStatusPlaying, 0);  // still marked
  EXPECT_EQ(movieStart(waiting, 0), kMovieErrDisabled);
  Play(playing, 300);
  EXPECT_EQ(movieGetTime(playing), heldAt);

  ASSERT_EQ(movieEnable(1), 0);
  Play(playing, 300);
  EXPECT_GT(movieGetTime(playing), heldAt);
  EXPECT_EQ(movieGetStatus(waiting) & kMovieStatusPlaying, 0);
  EXPECT_EQ(movieGetTime(waiting), 0);
  movieStop(playing);
}

TEST_F(MovieObjects, TheWindowGetsItsProcedureBackWithItsLastMovie) {
  const LONG_PTR own = GetWindowLongPtrA(window_, GWL_WNDPROC);
  Movi* first = OpenFile(LayerTestMovie(10));
  Movi* second = OpenFile(LayerTestMovie(10));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  ASSERT_EQ(movieAttach(first, window_, MovieRect{}, nullptr, 0), 0);
  ASSERT_EQ(movieAttach(second, window_, MovieRect{}, nullptr, 0), 0);
  EXPECT_NE(GetWindowLongPtrA(window_, GWL_WNDPROC), own);
  ASSERT_EQ(movieDetach(first), 0);
  EXPECT_NE(GetWindowLongPtrA(window_, GWL_WNDPROC), own);
  ASSERT_EQ(movieDetach(second), 0);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWL_WNDPROC), own);
  // A detached movie keeps its controller and attaches again.
  ASSERT_EQ(movieAttach(first, window_, MovieRect{}, nullptr, 0), 0);
  EXPECT_EQ(movieStart(first, 0), 0);
  movieStop(first);
  ASSERT_EQ(movieDispose(second), 0);
  Forget(second);
}

// A client may detach a movie from inside its callback, also the window's
// last one while the window's message is still being handled.
TEST_F(MovieObjects, ACallbackMayDetachTheWindowsLastMovie) {
  const LONG_PTR own = GetWindowLongPtrA(window_, GWL_WNDPROC);
  Movi* movie = OpenFile(LayerTestMovie(10));
  ASSERT_NE(movie, nullptr);
  struct Seen {
    std::vector<std::int16_t> codes;
    MovieErr detached = -1;
  } seen;
  const auto detachAtTheEnd = [](Movi* m, std::int16_t* event, std::uintptr_t user) {
    Seen& s = *reinterpret_cast<Seen*>(user);
    s.codes.push_back(*event);
    if (*event == kMovieEventEnded) s.detached = movieDetach(m);
  };
  ASSERT_EQ(movieAttach(movie, window_, MovieRect{0, 0, 32, 24}, detachAtTheEnd, reinterpret_cast<std::uintptr_t>(&seen)),
            0);
  ASSERT_EQ(movieSetVisible(movie, 1), 0);
  ASSERT_EQ(movieStart(movie, 0), 0);
  Play(movie, 1300);
  ASSERT_FALSE(seen.codes.empty());
  EXPECT_EQ(seen.codes.back(), kMovieEventEnded);
  EXPECT_EQ(seen.detached, 0);
  EXPECT_EQ(GetWindowLongPtrA(window_, GWL_WNDPROC), own);
  // The window goes on with its own procedure.
  using vorlak::movie::test_support::kMovieWindowHeight;
  using vorlak::movie::test_support::kMovieWindowWidth;
  SendMessageA(window_, WM_SIZE, 0, static_cast<LPARAM>(kMovieWindowHeight << 16 | kMovieWindowWidth));
  Pump();
}

TEST_F(MovieObjects, HidingMovesTheMovieOutOfSightAndShowingBack) {
  Movi* movie = Shown(LayerTestMovie(10), 20, 20);
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(movieStart(movie, 1), 0);
  Play(movie, 200);
  EXPECT_NE(Pixel(30, 30), kWhite);
  movieStop(movie);
  ASSERT_EQ(movieSetVisible(movie, 0), 0);
  Pump();
  EXPECT_EQ(Pixel(30, 30), kWhite);
  MovieRect bounds{};
  movieGetBounds(movie, &bounds);
  EXPECT_EQ(bounds.left, 20);  // the rectangle is kept for showing again
  ASSERT_EQ(movieSetBounds(movie, MovieRect{100, 60, 132, 84}), 0);
  ASSERT_EQ(movieSetVisible(movie, 1), 0);
  ASSERT_EQ(movieStart(movie, 0), 0);
  Play(movie, 200);
  EXPECT_NE(Pixel(110, 70), kWhite);
  movieStop(movie);
}

// A movie opened with the controller bar shows the bar under its rectangle
// once it is shown; opened without it (as the game opens its movies), the
// window under the movie stays as it was. The bar is a child window: what
// the window presents is looked at.
TEST_F(MovieObjects, AMovieOpenedWithTheBarShowsItUnderItsRectangle) {
  struct Case {
    std::uint16_t options;
    std::int16_t left;
    bool bar;
  };
  for (const Case& c : {Case{kMovieShowBar, 20, true}, Case{0, 150, false}}) {
    Movi* movie = OpenFile(LayerTestMovie(10), c.options);
    ASSERT_NE(movie, nullptr);
    MovieRect natural{};
    movieGetNaturalBounds(movie, &natural);
    const MovieRect at{c.left, 20, static_cast<std::int16_t>(c.left + natural.right),
                       static_cast<std::int16_t>(20 + natural.bottom)};
    ASSERT_EQ(movieAttach(movie, window_, at, nullptr, 0), 0);
    ASSERT_EQ(movieSetVisible(movie, 1), 0);
    Pump();
    InvalidateRect(window_, nullptr, FALSE);
    UpdateWindow(window_);
    Pump();
    platform::test_hooks::PresentedFrame frame;
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    const auto shown = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFF; };
    EXPECT_EQ(shown(c.left + 4, at.bottom + 6) != 0xFFFFFFu, c.bar) << "options " << c.options;
    EXPECT_EQ(shown(c.left + 4, at.bottom + 40), 0xFFFFFFu) << "well below it";
  }
}

}  // namespace

namespace {

using vorlak::movie::test_support::LayerTestMovie;
using vorlak::movie::test_support::MovieWorld;

// The null device is the only wave output, so what plays is heard there.
class MovieSound : public MovieWorld {
 protected:
  void SetUp() override {
    platform::test_hooks::UseWaveOutputs({});
    MovieWorld::SetUp();
  }
  void TearDown() override {
    MovieWorld::TearDown();
    dadoRezTerm();
    vorlak::audio::mixer::UseOutputDriverLayer(nullptr);
    platform::test_hooks::CaptureNullAudio(false);
    platform::test_hooks::UseDesktopWaveOutputs();
  }

  // The loudest sample the null device mixed while the movie played.
  int PlayAndListen(Movi* movie) {
    platform::test_hooks::CaptureNullAudio(true);
    EXPECT_EQ(movieAttach(movie, window_, MovieRect{}, nullptr, 0), 0);
    EXPECT_EQ(movieStart(movie, 1), 0);
    for (int step = 0; step < 30; ++step) {
      Play(movie, 20);
      platform::test_hooks::CatchUpNullAudio();
      platform::test_hooks::WaitForWaveCallbacks();
      vorlak::audio::drivers::test_hooks::RunOutputFeedersOnce();
    }
    platform::test_hooks::WaitForWaveCallbacks();
    int loudest = 0;
    for (std::int16_t sample : platform::test_hooks::TakeNullAudio()) loudest = std::max(loudest, std::abs(int{sample}));
    movieStop(movie);
    return loudest;
  }

  void ExpectVolumeHeard(const std::string& mixerSettings) {
    WriteSettings("[Movie]\r\nfEnableAudioProxy=1\r\n" + mixerSettings);
    Start();
    vorlak::audio::drivers::UseEngineOutputDrivers();
    ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
    Movi* full = OpenFile(LayerTestMovie(10, true));
    ASSERT_NE(full, nullptr);
    const int loud = PlayAndListen(full);
    ASSERT_GT(loud, 1000);
    Movi* soft = OpenFile(LayerTestMovie(10, true));
    ASSERT_NE(soft, nullptr);
    ASSERT_EQ(movieSetVolume(soft, 0x0100), 0);
    const int heard = PlayAndListen(soft);
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, loud / 4);
  }
};

TEST_F(MovieSound, WithTheProxyMovieSoundIsHeardOnlyThroughTheMixer) {
  WriteSettings("[Movie]\r\nfEnableAudioProxy=1\r\n");
  Start();
  Movi* silent = OpenFile(LayerTestMovie(10, true));
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(PlayAndListen(silent), 0);  // no mixer: the library's output cannot open

  vorlak::audio::drivers::UseEngineOutputDrivers();
  ASSERT_EQ(dadoRezInit(), MMSYSERR_NOERROR);
  Movi* heard = OpenFile(LayerTestMovie(10, true));
  ASSERT_NE(heard, nullptr);
  EXPECT_GT(PlayAndListen(heard), 1000);
}

// Through the proxy a movie's volume is heard, on the mixer's mono output
// (its default) and on a stereo one: the least volume above silence (1 of
// 256, an eighth of the amplitude on the library's logarithmic scale) plays
// far softer than the full one.
TEST_F(MovieSound, WithTheProxyAMoviesVolumeIsHeardOnAMonoMixer) { ExpectVolumeHeard(""); }

TEST_F(MovieSound, WithTheProxyAMoviesVolumeIsHeardOnAStereoMixer) {
  ExpectVolumeHeard("[DadoRez]\r\nuSampleSize=16\r\nfStereo=1\r\n");
}

TEST_F(MovieSound, WithoutTheProxyTheLibraryPlaysOnItsOwnOutput) {
  Start();
  Movi* movie = OpenFile(LayerTestMovie(10, true));
  ASSERT_NE(movie, nullptr);
  EXPECT_GT(PlayAndListen(movie), 1000);
}

}  // namespace
