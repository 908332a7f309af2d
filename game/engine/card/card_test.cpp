// Cards through a stack of a small written world: the open and close
// sequences, hover and press, zip mode, the cursor and the list
// activations. "sound N 0" commands mark which script ran.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "card/card.h"
#include "state/state_mgr.h"
#include "testing/stack_test_support.h"

namespace game {
namespace {

// A hotspot whose six scripts play sounds base + event (mouse down 0,
// pressed 1, up 2, enter 3, within 4, leave 5).
std::string Hotspot(int blst, const char* name, const char* rect, int index, int base, const char* extra = "") {
  // The event's position here is its offset from base, so a hotspot with base 70 plays 70 on mouse
  // down, 72 on mouse up, 73 on enter and 75 on leave.
  static const char* const kEvents[] = {"mousedown", "pressed", "mouseup", "enter", "within", "leave"};
  std::string text = "    hotspot " + std::to_string(blst) + " name " + name + " rect " + rect + " cursor " +
                     std::to_string(2000 + blst) + " index " + std::to_string(index) + " " + extra + "\n";
  for (int event = 0; event < 6; ++event)
    text += std::string("      script ") + kEvents[event] + "\n        sound " + std::to_string(base + event) +
            " 0\n      end\n";
  return text + "    end\n";
}

// low (index 3) and high (index 7) overlap over (200,200)-(300,300).
std::string LowAndHigh() {
  // Low is written first, but high has the larger index, so high comes first in the card's list
  // and wins the overlap. While high is enabled, low's region is its rectangle minus the 200..300
  // square.
  return Hotspot(10, "low", "100 100 300 300", 3, 30) + Hotspot(11, "high", "200 200 400 400", 7, 70);
}

// Pictures have entries 1 and 2; sounds, water and movies have only entry 1, so the activation
// test's other entries find nothing.
std::string Lists() {
  return "    picture 1 101\n    picture 2 102\n"
         "    sounds 1 fade 0 loop 1 scale 200 hold 0 : 201 100 0\n"
         "    water 1 301\n    movie 1 401 5 0 0 0 0 -1 0 256 1\n";
}

// Load plays sound 1 before any extra load commands, open plays 2, close 3 and idle 4.
std::string CardScripts(const char* load) {
  return std::string("    script load\n      sound 1 0\n") + load +
         "    end\n    script open\n      sound 2 0\n    end\n"
         "    script close\n      sound 3 0\n    end\n    script idle\n      sound 4 0\n    end\n";
}

std::string World() {
  std::string text = "contents velmor.cfg label TEST\nstack tstack\n  archive data/t.vlk\n";
  text += "  card 1 name first\n" + CardScripts("") + Lists() + LowAndHigh() + "  end\n";
  // Card 2's load script draws picture 2 itself and card 3's starts sound set 1, so their opens
  // skip the default picture or the default sound set.
  text += "  card 2 name pictured\n" + CardScripts("      picture 2\n") + Lists() + "  end\n";
  text += "  card 3 name sounded\n" + CardScripts("      playsounds 1\n") + Lists() + "  end\n";
  // Blst 11 is the high hotspot, so card 4 opens with only low able to take the pointer.
  text += "  card 4 name masked\n" + CardScripts("      disable 11\n") + LowAndHigh() + "  end\n";
  text += "  card 5 name dest zip\n  end\n";
  // Dest and nowhere carry flags 1 and plain carries none; only dest has a zip destination card of
  // its name (card 5).
  text += "  card 6 name zipper\n" + Hotspot(1, "dest", "0 0 50 50", 1, 100, "flags 1") +
          Hotspot(2, "nowhere", "50 0 100 50", 2, 110, "flags 1") + Hotspot(3, "plain", "100 0 150 50", 3, 120) +
          "  end\n";
  // Four full-view hotspots with indices 5, 5, 9 and 1 test the list order.
  text += "  card 7 name ordered\n" + Hotspot(1, "a", "0 0 608 392", 5, 130) + Hotspot(2, "b", "0 0 608 392", 5, 140) +
          Hotspot(3, "c", "0 0 608 392", 9, 150) + Hotspot(4, "d", "0 0 608 392", 1, 160) + "  end\n";
  // Hotspots partly and wholly outside the view (the game routes only
  // points in the view to the stack), of no size and inverted, and a
  // picture list naming a picture that is not there.
  text += "  card 8 name odd\n    picture 1 999\n" + Hotspot(1, "edge", "500 300 900 600", 1, 170) +
          Hotspot(2, "beyond", "700 500 800 600", 2, 180) + Hotspot(3, "empty", "100 100 100 100", 3, 190) +
          Hotspot(4, "inverted", "300 300 200 200", 4, 200) + "  end\n";
  return text + "end\n";
}

class CardTest : public test_support::StackTest {
 protected:
  void SetUp() override {
    StackTest::SetUp();
    WriteWorldText(World());
    OpenStack("tstack");
  }
  ACard& Load(std::int16_t index) {
    EXPECT_EQ(stack_->LoadCard(index), 0);
    // Taken() collects the log so far, so each test starts from the card's opened state.
    Taken();
    return *stack_->GetCard();
  }
};

// Every open starts this way: the cursor cleared, updates locked, then the load script's sound 1.
constexpr char kOpened[] = "CursorClear; LockUpdate; PlayForeground 1 0 0; ";
constexpr char kFlushedAndOpen[] = "UnlockUpdate forced; PlayForeground 2 0 0";

struct OpenCase {
  std::int16_t card;
  std::string between;  // after the load script's first command, up to the flush
};

TEST_F(CardTest, OpenRunsLoadScriptsDefaultListsUnlessALoadScriptChoseThenFlushesThenOpenScripts) {
  // Card 1 plays the default sound set and then picture 101. Card 2 draws its own 102 and then
  // plays the set. Card 3's load script plays the set, and only picture 101 follows.
  const OpenCase cases[] = {
      {1, "PlaySoundSet 1 200; DrawBitmapRect 101 0 0 608 392; "},
      {2, "DrawBitmapRect 102 0 0 608 392; PlaySoundSet 1 200; "},
      {3, "PlaySoundSet 1 200; DrawBitmapRect 101 0 0 608 392; "},
  };
  for (const OpenCase& c : cases) {
    // Loading index 0 closes the current card and leaves none (the close test checks this), so
    // every case opens from no card.
    stack_->LoadCard(0);
    Taken();
    EXPECT_EQ(stack_->LoadCard(c.card), 0);
    EXPECT_EQ(Taken(), kOpened + c.between + kFlushedAndOpen) << "card " << c.card;
    EXPECT_EQ(services_->Variables().GetValue("CurrentCardID").Get(), c.card);
  }
}

TEST_F(CardTest, OpenedAgainOverItselfItKeepsMovieFramesAndRunsNoCloseScripts) {
  ACard& card = Load(1);
  // Opening over itself differs from a first open only by CaptureAllMovies after the lock, and no
  // close script (sound 3) runs.
  card.Open(false);
  EXPECT_EQ(Taken(), "CursorClear; LockUpdate; CaptureAllMovies; PlayForeground 1 0 0; PlaySoundSet 1 200; "
                     "DrawBitmapRect 101 0 0 608 392; UnlockUpdate forced; PlayForeground 2 0 0");
}

TEST_F(CardTest, CloseRunsPressedMouseUpThenHoveredLeaveThenCloseScriptsThenClearsTheCardsMedia) {
  Load(1);
  stack_->MouseMove(Point{250, 250});
  Taken();
  stack_->MouseDown(Point{250, 250});
  Taken();
  // One close list runs high's mouse-up 72, its leave 75 and the card's close 3, and the media is
  // cleared after it.
  stack_->LoadCard(0);
  EXPECT_EQ(Taken(), "PlayForeground 72 0 0; PlayForeground 75 0 0; PlayForeground 3 0 0; ClearWater; "
                     "ClearEverglades; ReleaseAllMovies");
  EXPECT_EQ(stack_->GetCard(), nullptr);
}

struct Move {
  Point to;
  const char* scripts;
};

// Each move's whole log is compared; an empty string means the move ran nothing.
void ExpectMoves(AStack& stack, std::initializer_list<Move> moves, const std::function<std::string()>& taken) {
  for (const Move& move : moves) {
    stack.MouseMove(move.to);
    EXPECT_EQ(taken(), move.scripts) << "to " << move.to.x << "," << move.to.y;
  }
}

TEST_F(CardTest, TheHighestIndexWinsWhereHotspotsOverlapAndMovesWithinItRunNothing) {
  Load(1);
  // At 250,250 high wins the overlap, so low is left (35) and high entered (73). Moves to 260,260,
  // 350,350 and back stay in high's region. At 500,50 nothing holds the point, so only low's leave
  // runs, and 510,60 then finds nothing again.
  ExpectMoves(*stack_,
              {{{150, 150}, "PlayForeground 33 0 0"},
               {{250, 250}, "PlayForeground 35 0 0; PlayForeground 73 0 0"},
               {{260, 260}, ""},
               {{350, 350}, ""},
               {{250, 250}, ""},
               {{150, 150}, "PlayForeground 75 0 0; PlayForeground 33 0 0"},
               {{500, 50}, "PlayForeground 35 0 0"},
               {{510, 60}, ""},
               {{250, 250}, "PlayForeground 73 0 0"}},
              [this] { return Taken(); });
}

TEST_F(CardTest, ADisabledHotspotIsNeverHoveredAndDoesNotCutTheHotspotBelowIt) {
  ACard& card = Load(4);  // its load script disables "high"
  ASSERT_FALSE(card.FindHotspotById(11)->IsEnabled());
  // With high disabled, low keeps the pointer across the whole overlap, even at 280,280. Only at
  // 350,350, which lies solely in disabled high, is low left.
  ExpectMoves(*stack_,
              {{{250, 250}, "PlayForeground 33 0 0"},
               {{260, 260}, ""},
               {{150, 150}, ""},
               {{280, 280}, ""},
               {{350, 350}, "PlayForeground 35 0 0"}},
              [this] { return Taken(); });
  // Enabled again, it takes the overlap at the next move there.
  stack_->MouseMove(Point{250, 250});
  Taken();
  // No move comes between the enable and 260,260, so the switch there shows that the region is
  // worked out at each move.
  card.EnableHotspot(11, true);
  stack_->MouseMove(Point{260, 260});
  EXPECT_EQ(Taken(), "PlayForeground 35 0 0; PlayForeground 73 0 0");
}

TEST_F(CardTest, HotspotsReachingPastTheViewOfNoSizeOrInvertedAndAMissingPictureAreHarmless) {
  Load(8);
  // Edge is entered (170 + 3). Its leave at 100,100 comes with no enter, since neither empty nor
  // inverted holds any point.
  ExpectMoves(*stack_,
              {{{550, 350}, "PlayForeground 173 0 0"},  // the part of "edge" inside the view
               {{100, 100}, "PlayForeground 175 0 0"},  // "empty" covers no point
               {{250, 250}, ""}},                       // nor does "inverted"
              [this] { return Taken(); });
  // Clicks on them run nothing.
  for (const Point point : {Point{100, 100}, Point{250, 250}}) {
    stack_->MouseDown(point);
    stack_->MouseUp(point);
    EXPECT_EQ(Taken(), "") << point.x << "," << point.y;
  }
}

TEST_F(CardTest, MouseUpScriptsOnlyWhenReleasedOverThePressedHotspot) {
  Load(1);
  stack_->MouseDown(Point{250, 250});
  // In these expectations, a mouse-down or mouse-up that yields scripts logs CursorClear first.
  // High is entered and pressed, and released still over high gives its mouse-up 72.
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 73 0 0; PlayForeground 70 0 0");
  stack_->MouseUp(Point{260, 260});
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 72 0 0");
  stack_->MouseDown(Point{350, 350});
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 70 0 0");
  // Released over low, high's mouse-up is skipped; only the leave and enter run, and the press is
  // cleared.
  stack_->MouseUp(Point{150, 150});
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 75 0 0; PlayForeground 33 0 0");
  EXPECT_EQ(stack_->GetCard()->GetPressedHotspot(), nullptr);
  stack_->MouseDown(Point{550, 20});
  // Outside both hotspots, low is left and nothing is pressed, so the following release yields
  // nothing.
  EXPECT_EQ(Taken(), "CursorClear; PlayForeground 35 0 0");
  stack_->MouseUp(Point{550, 20});
  EXPECT_EQ(Taken(), "") << "nothing pressed, nothing released";
}

struct CursorCase {
  Point hover;
  Point at;
  const char* shown;
};

TEST_F(CardTest, TheCursorFollowsTheHoveredHotspotOverTheViewOnly) {
  const CursorCase cases[] = {
      {{250, 250}, {250, 250}, "CursorSet 2011"},
      {{150, 150}, {150, 150}, "CursorSet 2010"},
      {{550, 20}, {550, 20}, "CursorSet 3000"},
      {{250, 250}, {300, 400}, ""},  // the strip under the view
      {{250, 250}, {-1, -1}, ""},
  };
  ACard& card = Load(1);
  for (const CursorCase& c : cases) {
    // The hover is set on the card directly, and the log is cleared so that only UpdateCursor's
    // output is compared.
    card.GetEnterLeaveScripts(c.hover);
    services_->log.clear();
    card.UpdateCursor(c.at);
    EXPECT_EQ(Taken(), c.shown) << c.at.x << "," << c.at.y;
  }
}

TEST_F(CardTest, HotspotsAreKeptHighestIndexFirstANewerEqualIndexFirst) {
  ACard& card = Load(7);
  std::vector<std::uint16_t> order;
  for (const auto& hotspot : card.GetHotspotList()) order.push_back(hotspot->GetId());
  // Index 9 leads; of the two index-5 hotspots the later-written 2 precedes 1; index 1 comes last.
  EXPECT_EQ(order, (std::vector<std::uint16_t>{3, 2, 1, 4}));
  EXPECT_EQ(card.HotspotAtPoint(Point{10, 10})->GetId(), 3);
  card.EnableHotspot(3, false);
  // Disabled hotspot 3 stays in the list, but Contains now refuses it, so 2 is found.
  EXPECT_EQ(card.HotspotAtPoint(Point{10, 10})->GetId(), 2);
  EXPECT_EQ(card.FindHotspotByName("d")->GetId(), 4);
  EXPECT_EQ(card.FindHotspotByName("low"), nullptr) << "a name of another card's hotspot";
  EXPECT_EQ(card.FindHotspotById(9), nullptr);
  // The null side counts as -1, below d's index 1.
  EXPECT_EQ(CompareHotspots(nullptr, card.FindHotspotById(4)), -1);
}

TEST_F(CardTest, ZipHotspotsNeedZipModeAndAZipDestinationOfTheirName) {
  struct ZipCase {
    const char* what;
    bool visitDestination;
    std::optional<std::int32_t> aZip;
    bool destEnabled;
  };
  // In this order: the variable is unset only until the first case sets it.
  const ZipCase cases[] = {
      {"zip unset", true, std::nullopt, false},
      {"zip off", true, 0, false},
      {"zip on, destination not seen", false, 1, false},
      {"zip on, destination seen", true, 1, true},
  };
  for (const ZipCase& c : cases) {
    // Clearing the zip list makes each case start with no destination seen.
    services_->zipList.clear();
    if (c.aZip) services_->Variables().GetValue("aZip").Set(*c.aZip);
    // Loading card 5 is what puts "dest" on the zip list.
    if (c.visitDestination) Load(5);
    EXPECT_EQ(services_->zipList.count("dest"), c.visitDestination ? 1u : 0u) << c.what;
    ACard& card = Load(6);
    EXPECT_EQ(card.FindHotspotById(1)->IsEnabled(), c.destEnabled) << c.what;
    // No card named "nowhere" is a zip destination, so that hotspot stays disabled in every case.
    EXPECT_FALSE(card.FindHotspotById(2)->IsEnabled()) << c.what;
    EXPECT_TRUE(card.FindHotspotById(3)->IsEnabled()) << c.what << ": not a zip hotspot";
  }
}

TEST_F(CardTest, ActivationsRunTheirEntryOrNothing) {
  struct ActivationCase {
    std::function<void(ACard&)> activate;
    const char* log;
  };
  // ActivateSlst returns entry 1's stored scale 200 even when it plays at 99, and a posted
  // activation still reaches the log. Entry 2 of the pictures exists, but entry 2 of sounds and
  // water does not.
  const ActivationCase cases[] = {
      {[](ACard& c) { c.ActivatePlst(2, false); }, "DrawBitmapRect 102 0 0 608 392"},
      {[](ACard& c) { c.ActivatePlst(3, false); }, ""},
      {[](ACard& c) { c.ActivatePlst(0, false); }, ""},
      {[](ACard& c) { EXPECT_EQ(c.ActivateSlst(1, -1, false), 200); }, "PlaySoundSet 1 200"},
      {[](ACard& c) { EXPECT_EQ(c.ActivateSlst(1, 99, true), 200); }, "PlaySoundSet 1 99"},
      {[](ACard& c) { EXPECT_EQ(c.ActivateSlst(2, 99, false), -1); }, ""},
      {[](ACard& c) { c.ActivateFlst(1, false); }, "MakeWater 301 0"},
      {[](ACard& c) { c.ActivateFlst(2, false); }, ""},
      {[](ACard& c) { c.ActivateMlst(1, false); }, "SetUpMovie 401 5 0 0 0 0 0 0 256 1; OpenAndPlayMovie 5"},
  };
  ACard& card = Load(1);
  for (const ActivationCase& c : cases) {
    c.activate(card);
    EXPECT_EQ(Taken(), c.log);
  }
}

}  // namespace
}  // namespace game
