// The game's movie slots over the engine's movie layer, the movie library,
// the registry and the controller as built: movies of the code's tMOV
// resource played over a window standing in for the display, their region,
// the last frame kept in the card, nested pauses, ranges, opens asked for
// by another cooperative thread, and opens that fail.
#include "movies/movie_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "movie/movie_layer.h"
#include "movies/movie_stage.h"
#include "os/os.h"
#include "platform/testing/clock.h"
#include "report/game_report.h"
#include "sample_movies.h"
#include "settings/ini_file.h"
#include "testing/game_test_support.h"
#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace game {
namespace {

constexpr std::int16_t kTenFrames = 401;   // one second, 10 frames
constexpr std::int16_t kTwoSeconds = 402;  // 20 frames
constexpr COLORREF kWhitePixel = RGB(255, 255, 255);

worldw::WorldResource MovieResource(std::uint16_t id, std::uint32_t frames) {
  moview::SampleChoices choices;
  choices.frames = frames;
  choices.depth = 24;
  return test_support::Resource("tMOV", id, moview::WriteMovieAtomFile(moview::SampleMovie(choices)));
}

LRESULT PaintWhite(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(window, &paint);
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(window, &paint);
  return 0;
}

// The display as the movies see it: the window, the view at its origin.
class WindowStage final : public MovieStage {
 public:
  HWND window = nullptr;
  std::vector<Rect> kept;
  Rect excludedBounds{0, 0, 0, 0};

  HWND MovieWindow() override { return window; }
  Point ViewToWindow(Point point) override { return point; }
  void KeepInCard(const Rect& rect) override { kept.push_back(rect); }
  void ExcludeFromScreen(GfxRegion movies) override { rgnGetBounds(movies, &excludedBounds); }
};

class MovieManagerTest : public test_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (HasFatalFailure()) return;
    platform::test_hooks::SetClock(300000);
    // The registry finds the controller and the handlers in the current folder.
    std::filesystem::create_directories(folder_.Host("app"));
    for (const char* file : {CINBAR_COMPONENT, CINFILE_COMPONENT, RAWDCMP_COMPONENT}) {
      std::filesystem::copy_file(file, folder_.Host("app/" + std::filesystem::path(file).filename().string()));
    }
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.Host("app").c_str()));
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &PaintWhite;
    windowClass.lpszClassName = "MovieManagerTestView";
    RegisterClassA(&windowClass);
    stage_.window = CreateWindowExA(0, "MovieManagerTestView", "View", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr,
                                    nullptr, nullptr, nullptr);
    ASSERT_NE(stage_.window, nullptr);
    OpenWorld(test_support::OneArchive({MovieResource(kTenFrames, 10), MovieResource(kTwoSeconds, 20)}));
    SetReportSink(&MovieManagerTest::Record, this, &previousSink_, &previousUser_);
    manager_ = std::make_unique<AMovieManager>(MovieSettings{}, &stage_);
  }

  void TearDown() override {
    manager_.reset();
    SetReportSink(previousSink_, previousUser_);
    if (stage_.window != nullptr) DestroyWindow(stage_.window);
    UnregisterClassA("MovieManagerTestView", nullptr);
    Pump();
    EngineTest::TearDown();
  }

  static void Record(const char* place, std::int32_t code, const char*, void* user) {
    static_cast<MovieManagerTest*>(user)->reports_.push_back(std::string(place) + " " + std::to_string(code));
  }

  static void Pump() {
    platform::test_hooks::WaitForDueTimers();
    MSG message;
    for (int i = 0; i < 2000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // The game's tick: the clock moves, the window's messages run, then the
  // manager's poll and the cooperative threads' turn.
  void Run(std::uint32_t ms) {
    for (std::uint32_t done = 0; done < ms; done += 25) {
      platform::test_hooks::AdvanceClock(25);
      Pump();
      manager_->PollAll();
      Pump();
      osSleep(0);
    }
  }
  COLORREF Pixel(int x, int y) const {
    HDC dc = GetDC(stage_.window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(stage_.window, dc);
    return colour;
  }

  WindowStage stage_;
  std::unique_ptr<AMovieManager> manager_;
  std::vector<std::string> reports_;
  ReportSink previousSink_ = nullptr;
  void* previousUser_ = nullptr;
};

TEST_F(MovieManagerTest, ASlotPlaysItsResourceOverTheViewAndLeavesItsLastFrameInTheCard) {
  AMovie* movie = manager_->GetMovie(1);
  ASSERT_EQ(manager_->GetMovie(1), movie);
  ASSERT_EQ(movie->Assign(kTenFrames, 40, 30, ""), 0);
  ASSERT_TRUE(movie->IsOpen());
  Movi* handle = movie->GetHandle();
  EXPECT_EQ(movie->Assign(kTenFrames, 90, 90, ""), 0);  // its own code: nothing changes
  EXPECT_EQ(movie->GetHandle(), handle);
  EXPECT_EQ(movie->GetDuration(), 600);

  movie->Show();
  movie->Play();
  EXPECT_TRUE(movie->IsPlaying());
  const Rect bounds = movie->GetBounds();
  EXPECT_EQ(bounds.left, 40);
  EXPECT_EQ(bounds.bottom, 54);
  EXPECT_EQ(stage_.excludedBounds.left, 40);
  EXPECT_EQ(stage_.excludedBounds.right, 72);
  Run(400);
  EXPECT_NE(Pixel(50, 40), kWhitePixel);
  EXPECT_EQ(Pixel(30, 20), kWhitePixel);
  EXPECT_EQ(Pixel(80, 60), kWhitePixel);

  // At its end the poll stops and hides it: its frame is kept in the card
  // and its area leaves the movie region.
  Run(900);
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_FALSE(movie->IsShown());
  ASSERT_EQ(stage_.kept.size(), 1u);
  EXPECT_EQ(stage_.kept[0].left, 40);
  EXPECT_EQ(rgnIsEmpty(manager_->GetMovieRegion()), 1);

  // Played again from its end, it starts over.
  movie->Show();
  movie->Play();
  Run(100);
  EXPECT_TRUE(movie->IsPlaying());
  EXPECT_LT(movie->GetTime(), 300);
}

TEST_F(MovieManagerTest, PausesNestAndOnlyTheLastResumeRestarts) {
  AMovie* movie = manager_->GetMovie(2);
  ASSERT_EQ(movie->Assign(kTwoSeconds, 0, 0, ""), 0);
  movie->Show();
  movie->Play();
  Run(200);
  manager_->PauseAll();
  manager_->PauseAll();
  const std::int32_t heldAt = movie->GetTime();
  EXPECT_TRUE(movie->IsPlaying());  // held, not ended
  Run(300);
  EXPECT_EQ(movie->GetTime(), heldAt);
  manager_->ResumeAll();
  Run(300);
  EXPECT_EQ(movie->GetTime(), heldAt);
  manager_->ResumeAll();
  Run(300);
  EXPECT_GT(movie->GetTime(), heldAt);
}

TEST_F(MovieManagerTest, RangesPlayTheirPartAndABackwardRangeIsRefused) {
  AMovie* movie = manager_->GetMovie(3);
  ASSERT_EQ(movie->Assign(kTwoSeconds, 0, 0, ""), 0);
  // From 1 s to the end.
  movie->SetRange(600, 0);
  movie->SetTime(600);
  movie->Show();
  movie->Play();
  Run(300);
  EXPECT_GE(movie->GetTime(), 700);
  Run(1000);
  EXPECT_FALSE(movie->IsPlaying());
  // An end before the start changes nothing.
  movie->SetRange(900, 300);
  movie->SetTime(600);
  movie->Show();
  movie->Play();
  Run(300);
  EXPECT_TRUE(movie->IsPlaying());
  EXPECT_GE(movie->GetTime(), 700);
  movie->Stop();
}

// The card movies' own order: the range is set while the slot is not yet
// attached, then the movie is shown and played; it plays from the range's
// start to the movie's end.
TEST_F(MovieManagerTest, ARangeSetBeforeTheSlotIsAttachedPlaysFromItsStart) {
  AMovie* movie = manager_->GetMovie(5);
  ASSERT_EQ(movie->Assign(kTwoSeconds, 0, 0, ""), 0);
  movie->SetRange(600, 0);
  movie->Show();
  movie->Play();
  Run(100);
  EXPECT_GE(movie->GetTime(), 600);
  EXPECT_LT(movie->GetTime(), 900);
  Run(1200);
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_EQ(movie->GetTime(), 1200);
}

// Paused, hidden while paused, resumed: the movie goes on, and played
// again it is not frozen.
TEST_F(MovieManagerTest, AMoviePausedHiddenAndResumedPlaysOn) {
  AMovie* movie = manager_->GetMovie(6);
  ASSERT_EQ(movie->Assign(kTwoSeconds, 0, 0, ""), 0);
  movie->Show();
  movie->Play();
  Run(200);
  movie->Pause();
  const std::int32_t heldAt = movie->GetTime();
  movie->Hide();
  movie->Resume();
  movie->Show();
  movie->Play();
  Run(300);
  EXPECT_TRUE(movie->IsPlaying());
  EXPECT_GT(movie->GetTime(), heldAt + 100);
  movie->Stop();
}

TEST_F(MovieManagerTest, ASlotOpenedFromAnotherThreadOpensOnTheMainThreadsPoll) {
  struct Request {
    AMovieManager* manager;
    bool done = false;
    MovieErr error = 1;
  } request{manager_.get()};
  OsThread* thread = osCreateThread(
      [](void* parameter) {
        auto* r = static_cast<Request*>(parameter);
        AMovie* movie = r->manager->GetMovie(4);
        r->manager->Lock();  // a script's set-up holds the lock only while it sets up
        r->error = movie->Assign(kTenFrames, 0, 0, "");
        r->manager->Unlock();
        movie->Show();
        movie->Play();  // waits for the open without the lock
        r->error = movie->GetLastError();
        r->done = true;
      },
      &request, 4096, 1);
  ASSERT_NE(thread, nullptr);
  osResumeThread(thread);
  for (int i = 0; i < 40 && !request.done; ++i) Run(25);
  ASSERT_TRUE(request.done);
  EXPECT_EQ(request.error, 0);
  AMovie* movie = manager_->FindMovie(4);
  ASSERT_NE(movie, nullptr);
  EXPECT_TRUE(movie->IsOpen());
  EXPECT_TRUE(movie->IsPlaying());
  osWaitForObject(thread, -1);
  osDeleteObject(thread);
}

TEST_F(MovieManagerTest, AMovieThatCannotOpenIsReportedOnceAndTheRestPlayOn) {
  AMovie* missing = manager_->GetMovie(5);
  EXPECT_NE(missing->Assign(999, 0, 0, ""), 0);
  EXPECT_FALSE(missing->IsOpen());
  missing->Show();
  missing->Play();
  EXPECT_FALSE(missing->IsPlaying());
  AMovie* again = manager_->GetMovie(6);
  EXPECT_NE(again->Assign(999, 0, 0, ""), 0);
  EXPECT_EQ(reports_.size(), 1u);

  AMovie* good = manager_->GetMovie(7);
  ASSERT_EQ(good->Assign(kTenFrames, 0, 0, ""), 0);
  good->Show();
  good->Play();
  Run(100);
  EXPECT_TRUE(good->IsPlaying());
}

TEST_F(MovieManagerTest, TimesConvertForTheLayerAndAZeroDivisorIsRefused) {
  EXPECT_EQ(MovieTimeToMs(600), 1000u);
  EXPECT_EQ(MsToMovieTime(1000), 600);
  EXPECT_EQ(MovieTimeToMs(1), 1u);
  const struct {
    const char* text;
    std::uint32_t divisor;
  } cases[] = {
      {"[MovieSettings]\nVolumeDivisorWin=0\n", 256},
      {"[MovieSettings]\nVolumeDivisorWin=-5\n", 256},
      {"[MovieSettings]\nVolumeDivisorWin=128\n", 128},
      {"[Other]\nVolumeDivisorWin=128\n", 256},
  };
  int file = 0;
  for (const auto& c : cases) {
    // A file of its own each: the settings files are read once.
    const std::string name = "settings" + std::to_string(++file) + ".ini";
    folder_.WriteHost(name, c.text);
    const AIniFile settings(FileSpec(folder_.Host(name).c_str()));
    EXPECT_EQ(ReadMovieSettings(settings).volumeDivisor, c.divisor) << c.text;
  }
}

}  // namespace
}  // namespace game
