// Where the game's movies show, on the sample world, in every layout of the
// screen: full screen as it is and at twice the size, in a window of its own
// (the SDL desktop on an X server of the test's own), and at the player's own
// resolution. A movie is drawn exactly over the rectangle of the view that
// its hotspot, the movie region (which the card's repaints leave to it) and
// the frame it leaves in the card use; coming back from another window, the
// movie covers all of its region again.
//
// The entrance's lantern (movie code 1) is 60 x 90 at (60, 120) of the view:
// its dark ground with a flame whose lowest row, in every frame, is view row
// 199; the card below the movie is the sky.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "movies/movie_manager.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "platform/testing/environment.h"
#include "platform/testing/sdl_desktop_on_x.h"
#include "program_test_support.h"

namespace game {
// A namespace of its own: this file compiles in a batch with the other
// tests of the program.
namespace movie_place {

namespace hooks = platform::test_hooks;
using namespace std::chrono_literals;

constexpr std::int16_t kLantern = 1;
constexpr Rect kLanternRect{60, 120, 120, 210};

enum class Screen { kAsItIs, kTwiceTheSize, kInAWindow, kPlayersResolution };

struct Layout {
  const char* what;
  Screen screen;
  // The size of the frames the desktop shows.
  int shownWidth, shownHeight;
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.what; }

// What the lantern's movie shows at a point: its flame (full red, no
// blue), its dark ground, or neither (the card around it).
enum class Seen { kFlame, kGround, kCard };

Seen What(std::uint32_t pixel) {
  const std::uint32_t red = pixel >> 16 & 0xFF;
  const std::uint32_t blue = pixel & 0xFF;
  if (red >= 0xE0 && blue <= 0x20) return Seen::kFlame;
  if ((pixel & 0xF8F8F8) == 0x101010) return Seen::kGround;
  return Seen::kCard;
}

const char* Name(Seen seen) {
  switch (seen) {
    case Seen::kFlame:
      return "the flame";
    case Seen::kGround:
      return "the movie's ground";
    default:
      return "the card";
  }
}

// Points of the view and what the lantern's movie, wherever it is in its
// play, shows there when it lies over its rectangle: the flame's lowest
// row, the movie's last rows below it, the card under the movie; the
// flame's columns all frames share, and the ground beside them.
struct Expected {
  int x, y;
  Seen seen;
};
constexpr Expected kLanternShows[] = {
    {90, 199, Seen::kFlame}, {90, 200, Seen::kGround}, {90, 209, Seen::kGround}, {90, 210, Seen::kCard},
    {82, 199, Seen::kFlame}, {97, 199, Seen::kFlame},  {77, 199, Seen::kGround}, {102, 199, Seen::kGround},
};

class MoviePlaceTest : public test_support::ProgramTest, public ::testing::WithParamInterface<Layout> {
 protected:
  void SetUp() override {
    switch (GetParam().screen) {
      case Screen::kInAWindow:
        desktop_.emplace();
        ASSERT_EQ(desktop_->Problem(), "");
        windowed_.emplace("VELMOR_WINDOWED", "1");
        hooks::RecordPresentedFrames(true);
        break;
      case Screen::kPlayersResolution: {
        ASSERT_TRUE(hooks::SetDisplayMode(1024, 768, 16));
        std::filesystem::create_directories(OverlayFolder());
        std::ofstream(OverlayFolder() + "/velmor.usr") << "[ScreenInfo]\nfKeepUserRes=true\n";
        break;
      }
      default:
        break;
    }
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    if (GetParam().screen == Screen::kTwiceTheSize) {
      hooks::ScriptDesktopResize(frame_, 1280, 960);
      Play(100);
    }
    const hooks::PresentedFrame& shown = ShownFrame();
    ASSERT_EQ(shown.width, GetParam().shownWidth);
    ASSERT_EQ(shown.height, GetParam().shownHeight);
    ASSERT_EQ(CardIndex(), 1) << "the entrance";
  }
  void TearDown() override {
    ProgramTest::TearDown();
    switch (GetParam().screen) {
      case Screen::kInAWindow:
        hooks::RecordPresentedFrames(false);
        windowed_.reset();
        desktop_.reset();
        break;
      case Screen::kPlayersResolution:
        std::filesystem::remove(OverlayFolder() + "/velmor.usr");
        hooks::SetDisplayMode(640, 480, 16);
        hooks::ClearDisplayModeChanges();
        break;
      default:
        break;
    }
  }

  bool OnX() const { return desktop_.has_value(); }

  // Plays until the condition holds, at most the bound of play; on the X
  // desktop each step also waits a moment, for what the X server delivers
  // in real time.
  bool PlayUntil(const std::function<bool()>& condition, int boundMs) {
    for (int elapsed = 0; elapsed <= boundMs; elapsed += 5) {
      if (condition()) return true;
      if (OnX()) std::this_thread::sleep_for(1ms);
      if (!Play(5)) return false;
    }
    return condition();
  }

  // The X client of the tests, on the desktop's X server; its exit code.
  int Probe(const std::vector<std::string>& arguments) {
    std::string command =
        "DISPLAY=" + platform::test_support::SdlDesktopOnX::Server().Display() + " '" + X_DESKTOP_PROBE + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  AMovie* Lantern() {
    AMovieManager* movies = Cluster().GetMovies().GetManager();
    return movies != nullptr ? movies->FindMovie(kLantern) : nullptr;
  }
  bool LanternPlays() {
    AMovie* lantern = Lantern();
    return lantern != nullptr && lantern->IsPlaying();
  }

  // The player clicks on the lantern, and its movie plays.
  void ClickTheLantern() {
    if (OnX()) {
      const POINT at = framework::test_support::OnFrame(90, 160);
      ASSERT_EQ(Probe({"click", std::to_string(at.x), std::to_string(at.y)}), 0);
    } else {
      ScriptMoveTo(90, 160);
      ScriptButton(true, 90, 160);
      ScriptButton(false, 90, 160);
    }
    ASSERT_TRUE(PlayUntil([this] { return LanternPlays(); }, 2000)) << "the lantern's movie plays";
  }

  // Another window has the focus for a while, then the game has it again
  // and shows its picture again. The game's clock stands while it is away.
  void AwayAndBack() {
    if (OnX()) {
      std::atomic<int> result{-1};
      std::atomic<bool> done{false};
      std::thread player([&] {
        result = Probe({"away-and-back", "400"});
        done = true;
      });
      bool wasAway = false;
      while (!done) {
        application_->RunPass();
        wasAway = wasAway || application_->IsSuspended() != 0;
        std::this_thread::sleep_for(2ms);
      }
      player.join();
      ASSERT_EQ(result, 0);
      ASSERT_TRUE(wasAway || application_->IsSuspended() != 0) << "the game was in the background";
    } else {
      hooks::ScriptFocus(frame_, false);
      Play(300);
      ASSERT_EQ(application_->IsSuspended(), 1) << "the game was in the background";
      hooks::ScriptFocus(frame_, true);
    }
    ASSERT_TRUE(PlayUntil([this] { return application_->IsSuspended() == 0; }, 2000)) << "the game came back";
  }

  // What the view shows where the lantern's movie lies, against what it
  // shows over its rectangle.
  void ExpectTheLanternOverItsRectangle(const char* when) {
    const hooks::PresentedFrame& frame = ShownFrame();
    for (const Expected& point : kLanternShows) {
      const Seen seen = What(ShownIn(frame, point.x, point.y));
      EXPECT_EQ(seen, point.seen) << when << ": at " << point.x << "," << point.y << " " << Name(seen) << " instead of "
                                  << Name(point.seen);
    }
  }

  std::optional<platform::test_support::SdlDesktopOnX> desktop_;
  std::optional<platform::test_support::ScopedEnvironment> windowed_;
};

TEST_P(MoviePlaceTest, AMovieShowsOverItsRectangleAndLeavesItsLastFrameThereInTheCard) {
  ClickTheLantern();
  if (HasFatalFailure()) return;
  Play(100);
  ASSERT_TRUE(LanternPlays());
  Rect region{};
  ASSERT_EQ(rgnGetBounds(Cluster().GetMovies().MovieRegion(), &region), 0);
  EXPECT_EQ(region.left, kLanternRect.left);
  EXPECT_EQ(region.top, kLanternRect.top);
  EXPECT_EQ(region.right, kLanternRect.right);
  EXPECT_EQ(region.bottom, kLanternRect.bottom);
  ExpectTheLanternOverItsRectangle("while it plays");

  // At its end the movie is hidden, its last frame kept in the card; the
  // picture shown again from the card after the game was away shows it.
  ASSERT_TRUE(PlayUntil([this] { return !LanternPlays() && !Lantern()->IsVisible(); }, 2000)) << "the movie ends";
  AwayAndBack();
  if (HasFatalFailure()) return;
  Play(200);
  ExpectTheLanternOverItsRectangle("its last frame kept in the card");
}

TEST_P(MoviePlaceTest, ComingBackWhileAMoviePlaysItCoversItsRegionWithNoBlackBand) {
  ClickTheLantern();
  if (HasFatalFailure()) return;
  Play(50);
  AwayAndBack();
  if (HasFatalFailure()) return;
  Play(100);
  ASSERT_TRUE(LanternPlays()) << "the movie plays on";
  const hooks::PresentedFrame& frame = ShownFrame();
  int black = 0;
  for (int y = kLanternRect.top; y < kLanternRect.bottom; ++y) {
    for (int x = kLanternRect.left; x < kLanternRect.right; ++x) black += ShownIn(frame, x, y) == 0 ? 1 : 0;
  }
  EXPECT_EQ(black, 0) << "black pixels left over the movie's region";
  ExpectTheLanternOverItsRectangle("coming back while it plays");
}

INSTANTIATE_TEST_SUITE_P(Layouts, MoviePlaceTest,
                         ::testing::Values(Layout{"FullScreenAsItIs", Screen::kAsItIs, 640, 480},
                                           Layout{"FullScreenAtTwiceTheSize", Screen::kTwiceTheSize, 1280, 960},
                                           Layout{"InAWindow", Screen::kInAWindow, 640, 480},
                                           Layout{"AtThePlayersResolution", Screen::kPlayersResolution, 1024, 768}),
                         [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.what); });

}  // namespace movie_place
}  // namespace game
