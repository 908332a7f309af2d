// The built program on a real X display (an X server of the test's own)
// coming back from another window while a movie of its card plays: the
// card's repaint leaves the movie's place to the movie, which covers all of
// it, so no black band is left over it; and the movie lies over its own
// place, as does the frame it leaves in the card. Full screen at twice the
// size and as it is, in a window of its own and at the player's own
// resolution.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "real_display_test_support.h"

namespace game {
// A namespace of its own: this file compiles in a batch with the other
// tests of the program.
namespace real_display_movie {

using namespace std::chrono_literals;
using platform::test_hooks::XvfbServer;
using test_support::GameOnDisplay;
using test_support::Lit;
using test_support::Placed;
using test_support::PlaceIn;
using test_support::Probe;
using test_support::ProgramWindowPlace;
using test_support::RunningProgram;
using test_support::Screen;
using test_support::Snapshot;
using test_support::WindowPlace;

// The entrance's lantern: its movie lies over (60, 120)-(120, 210) of the
// picture, where the card is as dark as the movie's ground; in every frame
// of the movie the flame's lowest row is picture row 199 over column 90.
constexpr int kMovieLeft = 60;
constexpr int kMovieTop = 120;
constexpr int kMovieRight = 120;
constexpr int kMovieBottom = 210;

// How the game's screen is shown on the display.
struct Case {
  const char* what;
  XvfbServer::Screen screen;
  std::vector<std::string> environment;
  bool keepUserResolution;
};

void ExpectNoBlackBandOverTheMovieAsTheGameComesBack(const Case& c) {
  GameOnDisplay game(c.screen, c.environment, c.keepUserResolution);
  ASSERT_TRUE(game.Started()) << c.what;
  RunningProgram& program = game.program();
  // Full screen, the program's window covers the display; a window of its
  // own lies where the X server put it.
  const WindowPlace window = ProgramWindowPlace(game.server(), game.folder());
  ASSERT_GT(window.width, 0) << c.what << ": the program's window";
  const Placed placed =
      PlaceIn(window, c.keepUserResolution ? c.screen.width : 640, c.keepUserResolution ? c.screen.height : 480);
  // The display's pixel that shows the picture's point (the middle of the
  // square it became).
  const auto shown = [&](const Screen& screen, int x, int y) {
    const int displayX = placed.pictureLeft + x * placed.factor + placed.factor / 2;
    const int displayY = placed.pictureTop + y * placed.factor + placed.factor / 2;
    if (displayX >= screen.width || displayY >= screen.height) return std::uint32_t{0};
    return screen.pixels[static_cast<std::size_t>(displayY) * screen.width + displayX];
  };
  const auto flameAt = [&](const Screen& screen, int x, int y) {
    const std::uint32_t pixel = shown(screen, x, y);
    return (pixel >> 16 & 0xFF) >= 0xE0 && (pixel & 0xFF) <= 0x20;
  };
  // The black display pixels over the movie's place.
  const auto blackOverTheMovie = [&](const Screen& screen) {
    if (screen.width == 0) return -1;
    int black = 0;
    for (int y = placed.pictureTop + kMovieTop * placed.factor; y < placed.pictureTop + kMovieBottom * placed.factor;
         ++y) {
      for (int x = placed.pictureLeft + kMovieLeft * placed.factor;
           x < placed.pictureLeft + kMovieRight * placed.factor; ++x) {
        black += screen.pixels[static_cast<std::size_t>(y) * screen.width + x] == 0 ? 1 : 0;
      }
    }
    return black;
  };
  const Screen& before = game.card();
  ASSERT_EQ(blackOverTheMovie(before), 0) << c.what << ": the lantern shows on the card";

  // The player clicks on the lantern; once its flame shows, another window
  // takes the focus at once, and gives it back.
  ASSERT_EQ(Probe(game.server(), {"click", std::to_string(placed.pictureLeft + 90 * placed.factor),
                                  std::to_string(placed.pictureTop + 160 * placed.factor)}),
            0);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!flameAt(Snapshot(game.server(), game.folder()), 90, 190) && std::chrono::steady_clock::now() < deadline) {
    program.WaitForEnd(10ms);
  }
  ASSERT_TRUE(program.running()) << c.what << "\n" << program.Errors();
  ASSERT_EQ(Probe(game.server(), {"away-and-back", "1500", "0"}), 0) << c.what << "\n" << program.Errors();

  // The picture shows again, the movie over all of its place: playing on
  // where it was paused, or, had it ended before, its last frame in the
  // card. A loaded machine may take a moment, and may show the card
  // repainted before the movie's frame comes over it; a band left black
  // stays so.
  const auto backWhole = [&](const Screen& screen) {
    return Lit(screen) > Lit(before) * 9 / 10 && blackOverTheMovie(screen) == 0 && flameAt(screen, 90, 199) &&
           !flameAt(screen, 90, 200);
  };
  Screen after;
  const auto backBy = std::chrono::steady_clock::now() + 10s;
  do {
    program.WaitForEnd(250ms);
    ASSERT_TRUE(program.running()) << c.what << "\n" << program.Errors();
    after = Snapshot(game.server(), game.folder());
  } while (std::chrono::steady_clock::now() < backBy && !backWhole(after));
  EXPECT_GT(Lit(after), Lit(before) * 9 / 10) << c.what << ": the card came back black";
  EXPECT_EQ(blackOverTheMovie(after), 0) << c.what << ": black display pixels over the movie's place";
  EXPECT_TRUE(flameAt(after, 90, 199)) << c.what << ": the flame's lowest row";
  EXPECT_FALSE(flameAt(after, 90, 200)) << c.what << ": the flame below its place";
}

// Each case is a CTest entry of its own: a game played on a loaded machine
// takes a while.
TEST(RealDisplayMovieTest, ComingBackWhileAMoviePlaysLeavesNoBlackBandOverItFullScreenAtTwiceTheSize) {
  ExpectNoBlackBandOverTheMovieAsTheGameComesBack({"full screen at twice the size", {1280, 960, 24}, {}, false});
}

TEST(RealDisplayMovieTest, ComingBackWhileAMoviePlaysLeavesNoBlackBandOverItFullScreenAsItIs) {
  ExpectNoBlackBandOverTheMovieAsTheGameComesBack({"full screen as it is", {640, 480, 24}, {}, false});
}

TEST(RealDisplayMovieTest, ComingBackWhileAMoviePlaysLeavesNoBlackBandOverItInAWindow) {
  ExpectNoBlackBandOverTheMovieAsTheGameComesBack({"in a window", {1024, 768, 24}, {"VELMOR_WINDOWED=1"}, false});
}

TEST(RealDisplayMovieTest, ComingBackWhileAMoviePlaysLeavesNoBlackBandOverItAtTheUsersResolution) {
  ExpectNoBlackBandOverTheMovieAsTheGameComesBack({"keeping the user's resolution", {1024, 768, 24}, {}, true});
}

}  // namespace real_display_movie
}  // namespace game
