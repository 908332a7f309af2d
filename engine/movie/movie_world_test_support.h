// A world for the movie layer's tests: the engine's file, configuration and
// resource managers over a RAM disk that is also the current directory,
// where the registry finds the movie controller, the file data handler and
// the raw decompressor; a window movies are attached to; movies our writer
// made, as files on R: and as tMOV resources of an archive there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/engine_settings_test_support.h"
#include "movie/binding_test_hooks.h"
#include "movie/movie_layer.h"
#include "platform/testing/clock.h"
#include "res/res.h"
#include "res/res_test_support.h"
#include "sample_movies.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace vorlak::movie::test_support {

inline constexpr int kMovieWindowWidth = 200;
inline constexpr int kMovieWindowHeight = 150;

// A movie of `frames` raw 24-bit frames of 32 x 24, 10 a second, with a
// tone when asked.
inline moview::Bytes LayerTestMovie(std::uint32_t frames = 10, bool sound = false) {
  moview::SampleChoices choices;
  choices.frames = frames;
  choices.depth = 24;
  if (sound) choices.soundRate = 11025;
  return moview::WriteMovieAtomFile(moview::SampleMovie(choices));
}

class MovieWorld : public vorlak::config::test_support::EngineSettingsTest {
 protected:
  void SetUp() override {
    EngineSettingsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(resInit(), 0);
    for (const char* file : {CINBAR_COMPONENT, CINFILE_COMPONENT, RAWDCMP_COMPONENT}) {
      std::filesystem::copy_file(file, Host("ram/" + std::filesystem::path(file).filename().string()),
                                 std::filesystem::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(SetCurrentDirectoryA("R:\\"));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &WhitePainter;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "MovieLayerTestWindow";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "MovieLayerTestWindow", "Movies", WS_POPUP | WS_VISIBLE, 0, 0, kMovieWindowWidth,
                              kMovieWindowHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    Pump();
  }

  void TearDown() override {
    for (Movi* movie : movies_) {
      movieDetach(movie);
      movieDispose(movie);
    }
    movieTerm();
    if (archive_ != 0) resCloseArchive(archive_, 0, 1);
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassA("MovieLayerTestWindow", nullptr);
    Pump();
    movie_binding_test::ForgetBinding();
    resTerm();
    EngineSettingsTest::TearDown();
  }

  void Start() { ASSERT_EQ(movieInit(nullptr), 0); }

  Movi* OpenFile(const moview::Bytes& bytes, std::uint16_t options = 0) {
    static int count = 0;
    const std::string name = "movie" + std::to_string(++count) + ".mov";
    WriteHost("ram/" + name, std::string(bytes.begin(), bytes.end()));
    return Keep(movieOpenFile(FileSpec(("R:\\" + name).c_str()), options));
  }

  // The movies become tMOV resources 1, 2, ... of one archive, behind some
  // other data so that they do not start at the file's beginning.
  ResRef OpenResource(const std::vector<moview::Bytes>& movies, std::uint16_t id) {
    if (archive_ == 0) {
      std::vector<vorlak::res::test_support::HandResource> resources;
      resources.push_back({"PAD_", 1, "", std::string(777, 'p')});
      std::uint16_t next = 1;
      for (const moview::Bytes& movie : movies) {
        resources.push_back({"tMOV", next++, "", std::string(movie.begin(), movie.end())});
      }
      const auto archive = vorlak::res::test_support::BuildArchive(resources);
      WriteHost("ram/MOVIES.VLK", std::string(archive.begin(), archive.end()));
      archive_ = resOpenArchive(FileSpec("R:\\MOVIES.VLK"), 1);
    }
    return resFindById(ResTypeFromText("tMOV"), id, archive_);
  }

  Movi* Keep(Movi* movie) {
    if (movie != nullptr) movies_.push_back(movie);
    return movie;
  }
  void Forget(Movi* movie) { std::erase(movies_, movie); }

  // Runs what the clock made due: the library's timers post to this thread.
  static void Pump() {
    platform::test_hooks::WaitForDueTimers();
    MSG message;
    for (int i = 0; i < 2000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // Moves the clock in steps, running the movies' tasks at each.
  static void Play(Movi* movie, std::uint32_t ms) {
    for (std::uint32_t done = 0; done < ms; done += 20) {
      platform::test_hooks::AdvanceClock(20);
      Pump();
      if (movie != nullptr) movieTask(movie);
      Pump();
    }
  }

  COLORREF Pixel(int x, int y) const {
    HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
  }

  // Paints what it is asked to white, as a card page would paint the card.
  static LRESULT WhitePainter(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }

  HWND window_ = nullptr;
  ResArchive archive_ = 0;
  std::vector<Movi*> movies_;
};

// What the callback saw.
struct Events {
  std::vector<std::int16_t> codes;
  static void Record(Movi*, std::int16_t* event, std::uintptr_t user) {
    reinterpret_cast<Events*>(user)->codes.push_back(*event);
  }
};

}  // namespace vorlak::movie::test_support
