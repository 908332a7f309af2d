// The movie list in the framework's drawing and activation (while a movie
// item plays, a page transition waits and updates of the window hold off;
// a deactivation pauses and hides the movies and the next redraw after the
// activation brings them back), with items that stand in for loaded movies;
// and movie items playing real movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/frame_window_test_support.h"
#include "controllers/page_controller.h"
#include "items/items_test_support.h"
#include "messages/message_queue.h"
#include "movie/movie_layer.h"
#include "movies/cinevo.h"
#include "movies/cinevo_list.h"
#include "movies/movie_items_test_support.h"
#include "pages/page.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/temp_folder.h"
#include "timed/timer.h"
#include "win/kernel.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;
using framework::test_support::SolidItem;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;

// A movie item whose movie is taken as loaded; it counts what it is asked.
class StandInMovie : public TCinevo {
 public:
  // Every item built joins the movie list, as the list test checks. The tests never delete these
  // items, and TearDown calls DeleteMovieList before the frame window is torn down.
  explicit StandInMovie(TEntity* parent) : TCinevo(parent) { SetSource(nullptr, "stand-in.mov", 0, 0); }
  bool IsLoaded() const override { return true; }
  // Counts plays and keeps the second argument, so a test can see whether the end message would
  // have been armed. It returns 1 as a successful play does.
  std::int16_t Play(std::int16_t, std::int16_t timed) override {
    ++plays;
    lastTimed = timed;
    SetState(kCinevoPlaying);
    return 1;
  }
  // Sets the paused state that the suspend and restore logic reads.
  void Pause() override {
    ++pauses;
    SetState(kCinevoPaused);
  }
  void Stop() override { SetState(kCinevoStopped); }
  // As after a pause and a resume: playing again.
  void MarkResumed() { SetState(kCinevoResumed); }

  int plays = 0;
  int pauses = 0;
  // Stays at -1 until the first play.
  std::int16_t lastTimed = -1;
};

class MovieItemsTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    window_ = application_->GetMainWindow();
    // A page at kPageRect in the main window, on which the tests place their solid items.
    page_ = controller_->MakePage(&kPageRect, window_, 0);
    ASSERT_NE(page_, nullptr);
  }
  void TearDown() override {
    // The movie list goes before the base teardown, while the frame still exists.
    DeleteMovieList();
    FrameWindowTest::TearDown();
  }

  static constexpr Rect kPageRect{100, 50, 300, 150};
  TWindow* window_ = nullptr;
  TPage* page_ = nullptr;
};

TEST_F(MovieItemsTest, APageTransitionWaitsWhileAMovieItemPlaysAndPlaysTheMarkedOnesAfter) {
  auto* item = new SolidItem(page_, 1, Rect{0, 0, 200, 100}, kRed, 100);
  item->SetPage(page_, 1);
  auto* movie = new StandInMovie(nullptr);
  movie->Play(0, 0);
  auto* pages = new TPController(0, nullptr, 0, 0, 0);
  pages->SetControllerPage(page_);
  ASSERT_EQ(pages->Init(controller_.get()), 0);
  // 1 means the transition waits because a movie item plays, so the red item is not drawn yet.
  EXPECT_EQ(pages->TransitionIn(kTransitionInvalidate, 2), 1);
  Drain();
  EXPECT_NE(Shown(150, 100), kRed);

  movie->Stop();
  // Its parent is null, so it is not among the page controller's movies.
  movie->SetFlags(kCinevoMarkedToPlay, 0);  // marked, but not the page controller's
  auto* marked = new StandInMovie(pages);
  marked->SetFlags(kCinevoMarkedToPlay, 0);
  // With nothing playing, the transition runs now and plays only the marked item belonging to the
  // controller.
  EXPECT_EQ(pages->TransitionIn(kTransitionInvalidate, 2), 0);
  Drain();
  EXPECT_EQ(Shown(150, 100), kRed);
  EXPECT_EQ(marked->plays, 1);
  // Still only the first play: a marked movie with another parent is not started.
  EXPECT_EQ(movie->plays, 1);
}

TEST_F(MovieItemsTest, AnUpdateAtOnceHoldsOffWhileAMovieItemPlays) {
  auto* red = new SolidItem(page_, 1, Rect{0, 0, 200, 100}, kRed, 100);
  red->SetPage(page_, 1);
  ASSERT_EQ(controller_->SwitchPController(nullptr, new TPController(0, nullptr, 0, 0, 0), page_, kTransitionInvalidate, 0), 0);
  Drain();
  ASSERT_EQ(Shown(150, 100), kRed);
  auto* green = new SolidItem(page_, 2, Rect{0, 0, 200, 100}, kGreen, 50);
  green->SetPage(page_, 1);
  auto* movie = new StandInMovie(nullptr);
  movie->Play(0, 0);
  // This update is meant to draw at once, but InvalidateRegion holds it off while any listed movie
  // plays, so the red item stays on screen.
  window_->InvalidateRegion(0, 2);
  Drain();
  EXPECT_EQ(Shown(150, 100), kRed);
  movie->Stop();
  // The same invalidation with nothing playing now draws the green item.
  window_->InvalidateRegion(0, 2);
  Drain();
  EXPECT_EQ(Shown(150, 100), kGreen);
}

TEST_F(MovieItemsTest, DeactivationPausesAndHidesMoviesAndTheRedrawAfterActivationRestoresThem) {
  auto* playing = new StandInMovie(nullptr);
  playing->ShowMovieNow();
  playing->Play(0, 1);
  auto* paused = new StandInMovie(nullptr);
  paused->Pause();
  auto* idle = new StandInMovie(nullptr);
  auto* resumed = new StandInMovie(nullptr);
  resumed->MarkResumed();

  // Losing focus suspends the application, which pauses and hides the movies.
  hooks::ScriptFocus(frame_, false);
  Drain();
  ASSERT_EQ(application_->IsSuspended(), 1);
  EXPECT_EQ(playing->GetState(), kCinevoPaused);
  EXPECT_FALSE(playing->IsShown());
  // A movie resumed after a pause plays too: it is paused with the rest.
  EXPECT_EQ(resumed->GetState(), kCinevoPaused);
  // A movie that never played is not touched.
  EXPECT_EQ(idle->plays, 0);

  hooks::ScriptFocus(frame_, true);
  Drain();
  // The movies come back with this redraw after activation.
  window_->Redraw(Rect{0, 0, 608, 436});
  EXPECT_EQ(playing->GetState(), kCinevoPlaying);
  EXPECT_TRUE(playing->IsShown());
  EXPECT_EQ(playing->plays, 2);
  EXPECT_EQ(playing->lastTimed, 0);  // its end message was not armed
  EXPECT_EQ(paused->GetState(), kCinevoPaused);
  // It was already paused before the deactivation, so it stays paused.
  EXPECT_EQ(paused->plays, 0);
  EXPECT_EQ(idle->plays, 0);
  EXPECT_EQ(resumed->GetState(), kCinevoPlaying);
  EXPECT_EQ(resumed->plays, 1);
  // A second redraw restores nothing again.
  window_->Redraw(Rect{0, 0, 608, 436});
  EXPECT_EQ(playing->plays, 2);
}

TEST_F(MovieItemsTest, TheListDeletesItsItemsAndAnItemLeavesItWhenDeleted) {
  auto* first = new StandInMovie(nullptr);
  new StandInMovie(nullptr);
  ASSERT_NE(MovieList(), nullptr);
  EXPECT_EQ(MovieList()->Count(), 2u);
  delete first;
  EXPECT_EQ(MovieList()->Count(), 1u);
  EXPECT_FALSE(MovieList()->AnyPlaying());
  MovieList()->DeleteAll();
  EXPECT_EQ(MovieList()->Count(), 0u);
}

}  // namespace

namespace {

using framework::test_support::MovieItemsPlayingTest;

TEST_F(MovieItemsPlayingTest, AMovieItemPlaysToItsTimedEndAndTellsItsParent) {
  auto* movie = new TCinevo(controller_.get());
  const Point at{20, 20};
  movie->SetSource(&at, path_.c_str(), 0, 0);
  ASSERT_EQ(movie->Load(), 1);
  EXPECT_EQ(movie->GetState(), kCinevoLoaded);
  // Thirty frames make three seconds.
  EXPECT_EQ(movie->GetDurationMs(), 3000);
  ASSERT_EQ(movie->Play(1, 1), 1);
  // A timed play arms the timer that ends the movie.
  EXPECT_TRUE(movie->IsTimerArmed());
  EXPECT_TRUE(MovieList()->AnyPlaying());

  // Its time counts whole seconds.
  platform::test_hooks::AdvanceClock(2500);
  Drain();
  EXPECT_EQ(movie->GetTimeMs(), 2000);

  movie->Pause();
  EXPECT_EQ(movie->GetState(), kCinevoPaused);
  // Pausing disarms the timer, and resuming arms it again.
  EXPECT_FALSE(movie->IsTimerArmed());
  EXPECT_EQ(movie->Resume(1), 1);
  EXPECT_EQ(movie->Resume(1), 0);  // not paused
  // 2000 ms plus another 1100 ms passes the 3000 ms end, so processing the timer stops the movie.
  platform::test_hooks::AdvanceClock(1100);
  gTimer->Process();
  Drain();
  EXPECT_EQ(movie->GetState(), kCinevoStopped);
  // The parent controller hears the end as a kEventMovieDone message.
  const bool told = std::any_of(controller_->messages.begin(), controller_->messages.end(),
                                [](const TMessage& m) { return m.code == kEventMovieDone; });
  EXPECT_TRUE(told);
}

TEST_F(MovieItemsPlayingTest, RatesInPercentAndBackwards) {
  auto* movie = new TCinevo(controller_.get());
  movie->SetSource(nullptr, path_.c_str(), 0, 0);
  ASSERT_EQ(movie->Load(), 1);
  // Rate 150 with direction 1.
  ASSERT_EQ(movie->PlayWith(0, 1, 0, 0, 150, -1), 1);
  EXPECT_EQ(movie->GetEffectiveRate(), 0x17FFF);
  movie->Stop();
  // Direction -1 gives the same rate negated.
  ASSERT_EQ(movie->PlayWith(0, -1, 0, 0, 150, -1), 1);
  EXPECT_EQ(movie->GetEffectiveRate(), -0x17FFF);
  movie->Stop();
  // Moved out of sight once, and back.
  movie->HideMovie();
  // Hiding twice does not stack: one show brings the movie back.
  movie->HideMovie();
  EXPECT_TRUE(movie->IsOffScreen());
  movie->ShowMovie();
  EXPECT_FALSE(movie->IsOffScreen());
}

TEST_F(MovieItemsPlayingTest, AMissingFileIsReportedAndNothingPlays) {
  auto* movie = new TCinevo(controller_.get());
  movie->SetSource(nullptr, folder_.Host("missing.mov").c_str(), 0, 0);
  // Load reports the missing file with 0, and Play then refuses too.
  EXPECT_EQ(movie->Load(), 0);
  EXPECT_EQ(movie->Play(0, 0), 0);
  EXPECT_FALSE(MovieList()->AnyPlaying());
}

}  // namespace
