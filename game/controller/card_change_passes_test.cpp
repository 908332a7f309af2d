// How soon a card change reaches the screen in the program on the sample
// world: from the click on a hotspot that leads to another card to the
// presented frame that shows that card, in passes of the run loop on the
// manual clock, wherever the click falls in the period of the game's tick.
#include <gtest/gtest.h>

#include <cstdint>

#include "display/display.h"
#include "parser/command_parser.h"
#include "program_test_support.h"

namespace game {
namespace {

using test_support::ProgramTest;

// One pass of the program's loop, as Play runs them.
constexpr int kPassMs = 5;
// The tick comes every 25 ms: clicks this many passes apart cover every
// place in its period.
constexpr int kPassesPerTick = 5;
// The move, the button down and the button up take a pass each; in the
// next the script goes to the card, the main thread opens the card's
// sounds for it, and the card is drawn and presented. Waiting for the
// tick to open the sounds made this 6 to 12, by where the click fell in
// the tick's period and which thread the cluster made first.
constexpr int kMostPasses = 4;

class CardChangePassesTest : public ProgramTest {
 protected:
  struct Card {
    std::int16_t index;
    int x, y;               // a point of its picture...
    std::uint32_t shown{};  // ... and what it shows there once the card stands
  };

  // The game takes no click while the scripts of the last one run; then
  // the program plays on until it has just handled a tick, and that many
  // passes more.
  void PlayToPassOfTick(int passesAfterTick) {
    for (int i = 0; i < 2000 && Cluster().GetParser()->GetPendingCount() != 0; ++i) Play(kPassMs);
    const std::uint32_t ticks = Cluster().GetTicksHandled();
    for (int i = 0; i < 2 * kPassesPerTick && Cluster().GetTicksHandled() == ticks; ++i) Play(kPassMs);
    Play(passesAfterTick * kPassMs);
  }

  // Clicks at a point of the picture and plays pass by pass until a frame
  // presented since shows the card; the passes that took (0 when it never
  // came in 50).
  int PassesToShow(int x, int y, const Card& card) {
    const std::uint64_t before = ShownFrame().number;
    ScriptMoveTo(x, y);
    ScriptButton(true, x, y);
    ScriptButton(false, x, y);
    for (int pass = 1; pass <= 50; ++pass) {
      Play(kPassMs);
      if (CardIndex() == card.index && ShownFrame().number != before && Shown(card.x, card.y) == card.shown)
        return pass;
    }
    return 0;
  }

  // The hall and the tower, each with what the frame shows of it once it
  // stands (the change and its scripts over).
  void WalkToTheHallAndLearnTheCards() {
    // Without the transitions between them, whose frames take their time.
    Cluster().GetDisplay()->SetTransitionsEnabled(0);
    Click(480, 250);  // the lever opens the door
    Click(300, 150);
    ASSERT_EQ(CardIndex(), hall_.index);
    Play(400);
    hall_.shown = Shown(hall_.x, hall_.y);
    Click(320, 200);
    ASSERT_EQ(CardIndex(), tower_.index);
    Play(400);
    tower_.shown = Shown(tower_.x, tower_.y);
    // Each point tells its card from the other.
    EXPECT_NE(Shown(hall_.x, hall_.y), hall_.shown);
    Click(300, 360);
    ASSERT_EQ(CardIndex(), hall_.index);
    Play(400);
    EXPECT_NE(Shown(tower_.x, tower_.y), tower_.shown);
  }

  // The tower's picture over its water, the hall's wall.
  Card hall_{2, 100, 100};
  Card tower_{3, 300, 100};
};

TEST_F(CardChangePassesTest, ACardChangeIsShownWithinFourPassesOfTheClickWhereverItFallsInTheTick) {
  ASSERT_NO_FATAL_FAILURE(WalkToTheHallAndLearnTheCards());
  // Forward from the hall to the tower (its way forward is a narrow
  // hotspot: the click goes to its middle) and back, each way from every
  // pass of the tick's period.
  for (int round = 0; round < 2 * kPassesPerTick; ++round) {
    const int offset = round % kPassesPerTick;
    const bool forward = round % 2 == 0;
    const Card& to = forward ? tower_ : hall_;
    PlayToPassOfTick(offset);
    const int passes = forward ? PassesToShow(320, 200, to) : PassesToShow(300, 360, to);
    EXPECT_GE(passes, 1) << "card " << to.index << " was never shown (" << offset << " passes into the tick)";
    EXPECT_LE(passes, kMostPasses) << "to card " << to.index << ", " << offset << " passes into the tick";
  }
  // The last change's scripts end before the program does.
  PlayToPassOfTick(0);
}

}  // namespace
}  // namespace game
