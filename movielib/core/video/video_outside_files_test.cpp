// Movies as they reach the library from outside: a file laid out the way
// today's muxers write raw video, and playback on the scheduler's own time
// in a window whose procedure runs the movie's task when the scheduler's
// idle event reaches it, as a movie controller's window does.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "movie/movie_routines.h"
#include "time/movie_clock.h"
#include "video/video_media.h"
#include "video/video_playback_test_support.h"
#include "win/winmm.h"

namespace cincore::test_support {
namespace {

// Raw video as today's muxers lay it out: 'ftyp' and 'wide' before 'mdat',
// the movie atom last, a media time scale of its own (12800 a second in a
// movie of 1000), an empty first edit of 200 ms and a 'url ' reference
// marking the file itself.
moview::Bytes MuxedMovie(std::uint16_t width, std::uint16_t height, std::uint32_t frames) {
  moview::SampleChoices choices;
  choices.width = width;
  choices.height = height;
  choices.frames = frames;
  choices.depth = 24;
  moview::Movie movie = moview::SampleMovie(choices);
  movie.timeScale = 1000;
  moview::Track& video = movie.tracks.front();
  video.timeScale = 12800;
  for (moview::Sample& sample : video.samples) {
    sample.duration = 1280;
    sample.sync = true;
  }
  video.dataReferenceType = "url ";
  video.edits = std::vector<moview::Edit>{{200, -1, 0x10000}, {frames * 100, 0, 0x10000}};
  movie.leading = moview::AtomBytes("ftyp", {'q', 't', ' ', ' ', 0x20, 0x05, 0x03, 0x00, 'q', 't', ' ', ' '});
  const moview::Bytes wide = moview::AtomBytes("wide", {});
  movie.leading.insert(movie.leading.end(), wide.begin(), wide.end());
  return moview::WriteMovieAtomFile(movie);
}

TEST_F(VideoPlayback, AFileLaidOutAsMuxersWriteItPlaysAfterItsEmptyEdit) {
  const CinMovie movie = Open(MuxedMovie(kWidth, kHeight, 10));
  ASSERT_NE(movie, 0u);
  EXPECT_EQ(ValidateMovie(movie)->duration, 1200);
  SetMovieRate(movie, 0x10000);
  // The empty edit shows the window's background.
  TaskAt(movie, kStartMs + 100);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  const Rgb blank{GetRValue(background), GetGValue(background), GetBValue(background)};
  EXPECT_TRUE(Shows(std::vector<Rgb>(std::size_t{kWidth} * kHeight, blank)));
  // Frames follow it, 100 ms each.
  TaskAt(movie, kStartMs + 200 + 350);
  EXPECT_TRUE(Shows(SourceColours(24, 3)));
  TaskAt(movie, kStartMs + 200 + 990);
  EXPECT_TRUE(Shows(SourceColours(24, 9)));
  EXPECT_EQ(IsMovieDone(movie), 0);
  platform::test_hooks::SetClock(kStartMs + 1200);
  EXPECT_EQ(IsMovieDone(movie), 1);
}

// The movie a controller's window plays: it runs the movie's task when the
// scheduler's idle event reaches it.
CinMovie gControlled = 0;
LRESULT ControllerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT idleEvent = RegisterWindowMessageA("Cinevo Idle Event");
  if (message == idleEvent && gControlled != 0) {
    RunMovieTask(gControlled);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(VideoPlayback, MoviesPlayOnTheSchedulersTimeInAControllersWindow) {
  platform::test_hooks::UseRealClock();
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ControllerWindowProc;
  windowClass.lpszClassName = "VideoPlaybackController";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  constexpr std::uint16_t kFrameWidth = 160;
  constexpr std::uint16_t kFrameHeight = 120;
  HWND window = CreateWindowExA(0, "VideoPlaybackController", "Velmor movie check", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                40, 40, 240, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  const std::pair<const char*, moview::Bytes> files[] = {
      {"our writer's", MovieOfDepth(24, 15, kFrameWidth, kFrameHeight)},
      {"a muxer's", MuxedMovie(kFrameWidth, kFrameHeight, 15)},
  };
  for (const auto& [what, file] : files) {
    SCOPED_TRACE(what);
    const CinMovie movie = Open(file, nullptr, window);
    ASSERT_NE(movie, 0u);
    std::vector<std::uint32_t> block(12 + 4 * 64);
    auto* log = reinterpret_cast<FrameLogHeader*>(block.data());
    log->size = static_cast<std::uint32_t>(block.size() * 4);
    log->type = 1;
    SetMovieFrameLog(movie, log);
    const std::uint32_t durationMs =
        MovieTimeToMs(*ValidateMovie(movie), ValidateMovie(movie)->duration) - MovieTimeToMs(*ValidateMovie(movie), 0);
    gControlled = movie;
    const DWORD start = timeGetTime();
    SetMovieRate(movie, 0x10000);
    MSG message;
    while (IsMovieDone(movie) == 0 && timeGetTime() - start < durationMs + 20000) {
      if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      } else {
        Sleep(1);
      }
    }
    const DWORD elapsed = timeGetTime() - start;
    EXPECT_EQ(IsMovieDone(movie), 1);
    EXPECT_GE(elapsed + 2, durationMs);
    // The frames due were drawn in order (a frame kept offscreen may be
    // drawn again when its window's place is first taken), none before its
    // time.
    const auto* records = reinterpret_cast<const FrameLogRecord*>(log + 1);
    ASSERT_GT(log->total, 0u);
    ASSERT_LE(log->total, log->capacity);
    std::uint32_t previous = 0;
    for (std::uint32_t n = 0; n < log->total; ++n) {
      const std::uint32_t sample = records[n].sample & 0xFFFF;
      EXPECT_GE(sample, previous) << n;
      EXPECT_GE(static_cast<std::int32_t>(records[n].loggedMs - records[n].sampleMs), -1) << n;
      previous = sample;
    }
    SetMovieRate(movie, 0);
    gControlled = 0;
    Dispose(movie);
  }
  DestroyWindow(window);
  UnregisterClassA("VideoPlaybackController", nullptr);
}

}  // namespace
}  // namespace cincore::test_support
