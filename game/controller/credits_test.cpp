// The credits in the program on the sample world: run from the menu, their
// pages, the strip moving up through the column on the game's clock, and
// what stops them.
#include <gtest/gtest.h>

#include "cluster/credits.h"
#include "program_test_support.h"

namespace game {
namespace credits_test {

namespace hooks = platform::test_hooks;
using test_support::ProgramTest;

TEST(CreditsStepWaitTest, AStepWaitsOutTheRestOfItsTwentyEightMilliseconds) {
  struct Case {
    std::uint32_t took;
    std::uint32_t wait;
  };
  // A step that took no measurable time waits the whole step, not none.
  for (const Case& c : {Case{0, 28}, Case{1, 27}, Case{27, 1}, Case{28, 0}, Case{200, 0}})
    EXPECT_EQ(CreditsStepWait(c.took), c.wait) << c.took;
}

class CreditsTest : public ProgramTest {
 protected:
  // The program played a millisecond a pass.
  void PlayFine(int ms) {
    for (int i = 0; i < ms; ++i) {
      hooks::AdvanceClock(1);
      ASSERT_NE(application_->RunPass(), 0);
    }
  }
  // Plays until the condition holds, at most that long; whether it holds.
  template <class Condition>
  bool PlayUntil(Condition condition, int maxMs) {
    for (int waited = 0; waited < maxMs && !condition(); waited += 50) Play(50);
    return condition();
  }
  // A strip's marker rows: yellow.
  bool IsMarker(int x, int y) { return IsMarkerIn(ShownFrame(), x, y); }
  static bool IsMarkerIn(const hooks::PresentedFrame& frame, int x, int y) {
    const std::uint32_t pixel = ShownIn(frame, x, y);
    return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel & 0xFF) < 0x40;
  }
  // The pages' title bars: the first page's white, the second's yellow.
  bool IsFirstPage() {
    const std::uint32_t pixel = Shown(300, 75);
    return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xC0 && (pixel & 0xFF) > 0xC0;
  }
  bool IsSecondPage() { return IsMarker(300, 75); }
};

TEST_F(CreditsTest, FromTheMenuThePagesShowThenTheStripMovesUpARowEvery28msUntilTheMenuStopsIt) {
  const std::uint32_t card = Shown(300, 20);
  const std::int16_t hidden = Cluster().GetCursorManager().GetHideCount();
  ChooseMenuCommand(kMenuCredits);
  ASSERT_TRUE(IsCreditsRunning());
  EXPECT_EQ(Cluster().GetCursorManager().GetHideCount(), hidden + 1);

  // The background, then the first page in the column (each blended in
  // over four seconds), the background again, the second page.
  Play(4000);
  const std::uint32_t background = Shown(20, 200);
  EXPECT_NE(background, card);
  EXPECT_TRUE(PlayUntil([&] { return IsFirstPage(); }, 6000));
  EXPECT_EQ(Shown(20, 200), background) << "only the column changes";
  EXPECT_TRUE(PlayUntil([&] { return IsSecondPage(); }, 10000));

  // The strip's first row comes in at the column's foot after the last
  // background blend.
  int waited = 0;
  while (!IsMarker(300, 391) && waited < 6000) {
    PlayFine(1);
    ++waited;
  }
  ASSERT_TRUE(IsMarker(300, 391)) << "the scroll did not start";
  EXPECT_FALSE(IsMarker(300, 390));
  // The marker's top row (the strip's first) stands a row higher for every
  // step: never early, a step every 28 ms (a turn of the threads may come
  // a little late, and a late step delays the ones after it).
  const auto stepsDone = [&] {
    const auto& frame = ShownFrame();
    for (int y = 0; y <= 391; ++y)
      if (IsMarkerIn(frame, 300, y)) return 391 - y;
    return -1;
  };
  int played = 0;
  for (const int j : {1, 7, 50, 200}) {
    PlayFine(j * 28 - played);
    played = j * 28;
    const int done = stepsDone();
    EXPECT_LE(done, j) << "at " << j * 28 << " ms";
    EXPECT_GE(done, j - 1 - j / 20) << "at " << j * 28 << " ms";
    if (done >= 8) {
      EXPECT_FALSE(IsMarker(300, 391 - done + 8)) << "the marker is eight rows high";
    }
    EXPECT_EQ(Shown(20, 200), background) << "outside the column nothing moves";
  }

  // A menu command stops the credits, and the card comes back.
  ChooseMenuCommand(kMenuAmbients);
  Play(1000);
  EXPECT_FALSE(IsCreditsRunning());
  EXPECT_EQ(Cluster().GetCursorManager().GetHideCount(), hidden);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Shown(300, 20), card);
}

TEST_F(CreditsTest, TheButtonHeldDuringTheFirstPageSkipsTheRestAndBringsTheCardBack) {
  const std::uint32_t card = Shown(300, 20);
  ChooseMenuCommand(kMenuCredits);
  Play(6000);
  ASSERT_TRUE(IsCreditsRunning());
  // The button held while the page blends in is seen once it is in.
  ScriptMoveTo(300, 200);
  ScriptButton(true, 300, 200);
  Play(3000);
  ScriptButton(false, 300, 200);
  bool secondPage = false;
  for (int i = 0; i < 100 && IsCreditsRunning(); ++i) {
    Play(100);
    secondPage = secondPage || IsSecondPage();
  }
  EXPECT_FALSE(IsCreditsRunning());
  EXPECT_FALSE(secondPage);
  Play(1000);
  EXPECT_EQ(CardIndex(), 1);
  EXPECT_EQ(Shown(300, 20), card);
}

// A click or a key let go again while a page blends in (the blend takes
// the page's whole hold) still ends the credits: the pages after it and
// the scroll are skipped and the card comes back.
TEST_F(CreditsTest, AShortPressWhileAPageBlendsInEndsTheCredits) {
  struct Case {
    const char* what;
    int atMs;  // from the start: the first page blends in from 4 s, the second from 12 s
    bool key;
  };
  const hooks::ScriptedKey kSpace{0x20, 0x39};
  for (const Case& c : {Case{"a click on the first page", 6000, false}, Case{"a key on the first page", 5000, true},
                        Case{"a click on the second page", 14000, false}}) {
    SCOPED_TRACE(c.what);
    const std::uint32_t card = Shown(300, 20);
    ChooseMenuCommand(kMenuCredits);
    Play(c.atMs - 400);
    ASSERT_TRUE(IsCreditsRunning());
    if (c.key) {
      hooks::ScriptKey(frame_, kSpace, true);
      Play(100);
      hooks::ScriptKey(frame_, kSpace, false);
    } else {
      ScriptMoveTo(300, 200);
      ScriptButton(true, 300, 200);
      Play(100);
      ScriptButton(false, 300, 200);
    }
    bool secondPage = false;
    bool scrolled = false;
    for (int i = 0; i < 100 && IsCreditsRunning(); ++i) {
      Play(100);
      secondPage = secondPage || IsSecondPage();
      scrolled = scrolled || IsMarker(300, 391);
    }
    EXPECT_FALSE(IsCreditsRunning());
    if (IsCreditsRunning()) {
      AbortCredits();
      Play(2000);
    }
    EXPECT_TRUE(c.atMs > 8000 || !secondPage) << "the second page was shown";
    EXPECT_FALSE(scrolled);
    Play(1000);
    EXPECT_EQ(CardIndex(), 1);
    EXPECT_EQ(Shown(300, 20), card);
  }
}

}  // namespace credits_test
}  // namespace game
