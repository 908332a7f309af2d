// The program losing the desktop's attention and getting it back, headless,
// on the sample world: it comes back to the picture it left, its water still
// running.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "movies/movie_manager.h"
#include "platform/testing/desktop.h"
#include "program_test_support.h"
#include "window/frame_picture_test_support.h"

namespace {

namespace hooks = platform::test_hooks;

using ComingBackTest = game::test_support::ProgramTest;

constexpr int kViewWidth = 608;
constexpr int kViewHeight = 392;

// The card view of a shown frame: the top of the picture, which lies in the
// middle of the screen.
std::vector<std::uint32_t> ViewOf(const hooks::PresentedFrame& frame) {
  std::vector<std::uint32_t> view;
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      const POINT at = framework::test_support::OnShown(frame.width, frame.height, x, y);
      const bool inFrame = at.x >= 0 && at.y >= 0 && at.x < frame.width && at.y < frame.height;
      EXPECT_TRUE(inFrame) << "no picture point " << x << "," << y << " in a frame of " << frame.width << " x "
                           << frame.height;
      if (!inFrame) return view;
      view.push_back(frame.pixels[static_cast<std::size_t>(at.y) * frame.width + static_cast<std::size_t>(at.x)]);
    }
  }
  return view;
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) count += a[i] != b[i] ? 1 : 0;
  return count;
}

int Black(const std::vector<std::uint32_t>& view) {
  int count = 0;
  for (std::uint32_t pixel : view) count += pixel == 0 ? 1 : 0;
  return count;
}

TEST_F(ComingBackTest, TheCardComesBackAsItWasWithItsWaterRunning) {
  Click(480, 250);  // the lever opens the door
  Click(300, 150);  // into the hall
  Click(300, 150);  // on to the tower, over water
  ASSERT_EQ(CardIndex(), 3);
  Play(400);
  const std::vector<std::uint32_t> before = ViewOf(ShownFrame());
  Play(200);
  // The water moves the picture from one moment to the next, a small part
  // of it.
  const int rippled = Differing(before, ViewOf(ShownFrame()));
  ASSERT_GT(rippled, 0);
  ASSERT_LT(rippled, kViewWidth * kViewHeight / 4);

  hooks::ScriptFocus(frame_, false);
  Play(300);
  ASSERT_EQ(application_->IsSuspended(), 1);
  hooks::ScriptFocus(frame_, true);
  Play(400);
  ASSERT_EQ(application_->IsSuspended(), 0);

  const std::vector<std::uint32_t> back = ViewOf(ShownFrame());
  EXPECT_LE(Black(back), Black(before) + kViewWidth) << "the view came back black";
  EXPECT_LT(Differing(before, back), kViewWidth * kViewHeight / 4) << "not the picture the program left";
  Play(200);
  EXPECT_GT(Differing(back, ViewOf(ShownFrame())), 0) << "the water stands still";
}

// The desktop takes the focus, and gives it back, while the game is inside
// the movie library: in a movie's time slice, and in a call on the movie
// (a jump to a time), where the library drops its queued wake-ups under
// its own lock. The change waits for the game's next look at its messages:
// going into the background there would pause the game's sounds inside the
// library's lock, against the locks' order. The game goes away and comes
// back with its movie playing on.
TEST_F(ComingBackTest, TheFocusChangingWhileInsideTheMovieLibraryWaitsForTheGamesNextLook) {
  ScriptMoveTo(90, 160);  // the entrance's lantern
  ScriptButton(true, 90, 160);
  ScriptButton(false, 90, 160);
  Play(100);
  game::AMovieManager* movies = Cluster().GetMovies().GetManager();
  ASSERT_NE(movies, nullptr);
  game::AMovie* lantern = movies->FindMovie(1);
  ASSERT_NE(lantern, nullptr);
  ASSERT_TRUE(lantern->IsPlaying());
  const auto insideTheMovieLibrary = [&] {
    lantern->SetTime(lantern->GetTime());
    Cluster().GetMovies().Poll();
  };

  hooks::ScriptFocus(frame_, false);
  insideTheMovieLibrary();
  EXPECT_EQ(application_->IsSuspended(), 0) << "the game went away inside the movie library";
  Play(300);
  ASSERT_EQ(application_->IsSuspended(), 1) << "the game went away at its next look";
  hooks::ScriptFocus(frame_, true);
  insideTheMovieLibrary();
  EXPECT_EQ(application_->IsSuspended(), 1) << "the game came back inside the movie library";
  Play(100);
  ASSERT_EQ(application_->IsSuspended(), 0);
  EXPECT_TRUE(lantern->IsPlaying()) << "the movie plays on";
}

}  // namespace
