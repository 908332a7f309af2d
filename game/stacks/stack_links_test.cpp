// The links between stacks on the sample world: each card that moves the
// player on to another stack (the Vashks' hall's passages, the rebels'
// passage, the jungle's card to the rebels) sets the player down on the
// landing it names, which shows its own picture and has its way on to the
// stack's entrance; nothing is reported on the way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "endings_test_support.h"

namespace game {
namespace {

struct StackLinkRoute {
  const char* what;
  std::vector<std::pair<int, int>> clicks;  // from the crossroads to the link's card
  const char* stack;                        // where it leads
  int landing;                              // the landing's card index there
  std::uint16_t colour;                     // the mark in its picture (0: none to look for)
};

// The landings' pictures carry a mark of their own colour at this point.
constexpr int kLinkLandingMarkX = 304;
constexpr int kLinkLandingMarkY = 195;

const std::vector<StackLinkRoute>& StackLinkRoutes() {
  static const std::vector<StackLinkRoute> routes = {
      {"the hall's second passage", {{55, 130}, {225, 70}, {190, 200}}, "jstak", 24, 0x001F},
      {"the hall's third passage", {{55, 130}, {225, 70}, {305, 200}}, "gstak", 12, 0},
      {"the hall's fourth passage", {{55, 130}, {225, 70}, {420, 200}}, "bstak", 11, 0x001F},
      {"the hall's fifth passage", {{55, 130}, {225, 70}, {535, 200}}, "tstak", 9, 0x001F},
      {"the rebels' passage", {{220, 130}, {415, 190}}, "jstak", 23, 0x7E00},
      {"the jungle's card to the rebels", {{559, 130}, {60, 260}}, "rstak", 6, 0x03E0},
  };
  return routes;
}

class StackLinksTest : public test_support::EndingsTest {
 protected:
  // The landing reached, nothing reported, and its way on to the entrance.
  void ExpectLanding(const StackLinkRoute& route) {
    SCOPED_TRACE(route.what);
    ASSERT_GE(PlayUntil([&] { return StackName() == route.stack; }, 6000), 0) << Reports();
    ASSERT_TRUE(WaitForCard(route.stack, route.landing)) << Reports();
    WaitForScripts();
    Play(600);
    if (route.colour != 0) {
      EXPECT_TRUE(ShowsColour(kLinkLandingMarkX, kLinkLandingMarkY, route.colour))
          << std::hex << Shown(kLinkLandingMarkX, kLinkLandingMarkY);
    }
    EXPECT_EQ(Reports(), "");
    Click(300, 370);
    EXPECT_TRUE(WaitForCard(route.stack, 1)) << "the way on to the entrance";
    Click(300, 370);
    EXPECT_TRUE(WaitForCard("astak", 20)) << "home to the crossroads";
  }
};

TEST_F(StackLinksTest, EveryLinkSetsThePlayerDownOnItsLandingWithAWayOn) {
  GoToCrossroads();
  for (const StackLinkRoute& route : StackLinkRoutes()) {
    reports_.Clear();
    for (const auto& [x, y] : route.clicks) Click(x, y);
    ExpectLanding(route);
  }
}

}  // namespace
}  // namespace game
