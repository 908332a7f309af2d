// The dome stacks' slider lock on the sample world's Prison dome: slider
// positions from the pointer, drags held between neighbours, the reset, and
// the dome that opens only at the game's combination; with the dome check
// (the time of the dome's movie) and the button flash.
#include <gtest/gtest.h>

#include <bitset>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "cluster/cluster_movies.h"
#include "dome_combination.h"
#include "dome_stacks.h"
#include "stack_seams.h"
#include "stacks_test_support.h"

namespace game {
namespace {

using DomeTest = test_support::StackPlayTest;

// A point well inside slider position p.
int XOf(int p) { return static_cast<int>(std::floor(211 + 7.88 * p)) + 4; }
constexpr int kRowY = 285;

TEST(SliderPositionTest, PositionsFromTheViewsXAreHeldToTheirBounds) {
  struct Case {
    std::int16_t x, low, high, position;
  };
  for (const Case& c : {Case{0, 1, 25, 0}, Case{211, 1, 25, 0}, Case{212, 1, 25, 0}, Case{218, 1, 25, 0},
                        Case{219, 1, 25, 1}, Case{408, 1, 25, 24}, Case{409, 1, 25, 24}, Case{600, 1, 25, 24},
                        Case{250, 3, 5, 4}, Case{300, 3, 5, 4}, Case{212, 3, 5, 2}}) {
    EXPECT_EQ(SliderPositionAt(c.x, c.low, c.high), c.position) << c.x << " in " << c.low << ".." << c.high;
  }
  for (int p = 0; p < 25; ++p) EXPECT_EQ(SliderPositionAt(static_cast<std::int16_t>(XOf(p)), 1, 25), p);
}

class PrisonDomeTest : public DomeTest {
 protected:
  void SetUp() override {
    DomeTest::SetUp();
    GoToCrossroads();
    Click(139, 130);
    ASSERT_EQ(StackName(), "pstak");
    Click(300, 150);
    ASSERT_EQ(CardIndex(), 2) << "the slider card";
  }
  std::int32_t Combo() { return Var("pCombo"); }
};

TEST_F(PrisonDomeTest, DraggingTheSlidersToTheGamesCombinationOpensTheDome) {
  EXPECT_EQ(Combo(), kSlidersAtLeft);
  EXPECT_FALSE(HotspotEnabled("OpenDome"));
  EXPECT_TRUE(HotspotEnabled("ResetSliders"));
  ASSERT_TRUE(dynamic_cast<FMDStack*>(Cluster().GetStack())->HasSliderPort());

  // The targets, left to right: the rightmost slider goes first, so none
  // meets a neighbour on its way.
  const std::int32_t solution = Var("aDomeCombo");
  std::vector<int> targets;
  for (int p = 0; p < 25; ++p)
    if ((solution >> (24 - p) & 1) != 0) targets.push_back(p);
  ASSERT_EQ(targets.size(), 5u);
  for (int slider = 4; slider >= 0; --slider) {
    Drag(XOf(slider), kRowY, XOf(targets[static_cast<std::size_t>(slider)]), kRowY);
    EXPECT_EQ(std::bitset<25>(static_cast<std::uint32_t>(Combo())).count(), 5u);
    if (slider > 0) {
      EXPECT_FALSE(HotspotEnabled("OpenDome")) << "not before the last slider";
    }
  }
  EXPECT_EQ(Combo(), solution);
  EXPECT_TRUE(HotspotEnabled("OpenDome"));
  EXPECT_FALSE(HotspotEnabled("ResetSliders"));
  // The card shows each slider where it stands: the knob's colour there,
  // the track's where the sliders were.
  const std::uint32_t knob = Shown(XOf(targets[4]) + 1, 270);
  for (int p = 0; p < 25; ++p) {
    const bool slider = (solution >> (24 - p) & 1) != 0;
    EXPECT_EQ(Shown(XOf(p) + 1, 270) == knob, slider) << "position " << p;
  }

  // Moving one away closes the dome again; back, it opens.
  const int last = targets[4];
  const int away = last == 24 ? 23 : 24;
  if (away != targets[3]) {
    Drag(XOf(last), kRowY, XOf(away), kRowY);
    EXPECT_FALSE(HotspotEnabled("OpenDome"));
    Drag(XOf(away), kRowY, XOf(last), kRowY);
    EXPECT_TRUE(HotspotEnabled("OpenDome"));
  }
  Click(520, 260);
  EXPECT_EQ(CardIndex(), 3) << "inside the dome";
  EXPECT_EQ(Var("pDomeOpen"), 1);
}

TEST_F(PrisonDomeTest, SlidersStopAtTheirNeighboursAndTheEndsAndResetGoesBackToTheLeft) {
  // Between the sliders at 1 and 3 the one at 2 cannot move.
  Drag(XOf(2), kRowY, XOf(12), kRowY);
  EXPECT_EQ(Combo(), kSlidersAtLeft);
  // Pressing where no slider stands changes nothing.
  Drag(XOf(10), kRowY, XOf(20), kRowY);
  EXPECT_EQ(Combo(), kSlidersAtLeft);
  // Past the right end: the last position.
  Drag(XOf(4), kRowY, 600, kRowY);
  EXPECT_EQ(Combo(), 0x1E00001);
  // Back past the left end: next to its neighbour.
  Drag(XOf(24), kRowY, 5, kRowY);
  EXPECT_EQ(Combo(), kSlidersAtLeft);
  Drag(XOf(4), kRowY, XOf(9), kRowY);
  Drag(XOf(3), kRowY, XOf(6), kRowY);
  EXPECT_EQ(Combo(), 0x1C00000 | 1 << (24 - 9) | 1 << (24 - 6));

  Click(100, 285);  // the reset button
  EXPECT_EQ(Combo(), kSlidersAtLeft);
  EXPECT_TRUE(HotspotEnabled("ResetSliders")) << "the reset leaves the hotspots alone";
  // And the picture shows them at the left again: the track at 9.
  EXPECT_EQ(Shown(XOf(9) + 1, 270), Shown(XOf(20) + 1, 270));
}

// The slider variable with sliders at these positions.
std::int32_t DomeSlidersAt(std::initializer_list<int> positions) {
  std::int32_t value = 0;
  for (int p : positions) value |= 1 << (24 - p);
  return value;
}

// Another script may change the sliders' variable while the player still
// holds one: the release then only ever moves the slider it took, if it is
// still there and its place is free; it never adds or loses one.
TEST_F(PrisonDomeTest, ASliderChangedUnderTheDragIsNeverDoubledNorLost) {
  namespace hooks = platform::test_hooks;
  struct Case {
    const char* what;
    std::int32_t during;  // the variable as another script leaves it
  };
  const Case cases[] = {
      {"the pressed slider gone elsewhere", DomeSlidersAt({0, 1, 2, 3, 12})},
      {"another slider where the drag ends", DomeSlidersAt({0, 1, 2, 4, 9})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetVar("pCombo", kSlidersAtLeft);
    // The slider at 4 taken and held over 9.
    WaitForScripts();
    ScriptMoveTo(XOf(4), kRowY);
    Play(150);
    ScriptButton(true, XOf(4), kRowY);
    Play(100);
    for (int p = 5; p <= 9; ++p) {
      ScriptMoveTo(XOf(p), kRowY);
      Play(100);
    }
    ASSERT_NE(Cluster().Parser().GetPendingCount(), 0) << "the drag still runs";
    SetVar("pCombo", c.during);
    Play(100);
    ScriptButton(false, XOf(9), kRowY);
    Play(400);
    WaitForScripts();
    EXPECT_EQ(Combo(), c.during);
    EXPECT_EQ(std::bitset<25>(static_cast<std::uint32_t>(Combo())).count(), 5u);
  }
}

// A stack whose slider port could not be made: reported, and its sliders
// move in the variable only; nothing is drawn from the missing port, nor
// in its place onto the card.
class DomeWithoutPortSeams : public StackSeams {
 public:
  GfxPort* CreateMemoryPort(std::int16_t width, std::int16_t height, std::int16_t depth) override {
    if (width == 220 && height == 138) return nullptr;
    return StackSeams::CreateMemoryPort(width, height, depth);
  }
};

TEST_F(PrisonDomeTest, ASliderPortThatCannotBeMadeIsReportedAndNeverCopiedFrom) {
  // The slider card as the working port shows it.
  const std::uint32_t corner = Shown(60, 30);
  const std::uint32_t track = Shown(XOf(9) + 1, 270);
  Click(300, 370);  // back to the dome
  Click(300, 370);  // and out to the crossroads: the stack goes
  ASSERT_EQ(StackName(), "astak");

  DomeWithoutPortSeams seams;
  SetStackSeams(&seams);
  struct SeamsBack {
    ~SeamsBack() { SetStackSeams(nullptr); }
  } back;
  reports_.Clear();
  Click(139, 130);
  ASSERT_EQ(StackName(), "pstak");
  EXPECT_TRUE(reports_.Has("FMDStack :: FMDStack", "Slider offworld failure."));
  EXPECT_FALSE(dynamic_cast<FMDStack*>(Cluster().GetStack())->HasSliderPort());
  Click(300, 150);
  ASSERT_EQ(CardIndex(), 2);
  EXPECT_EQ(Shown(60, 30), corner) << "the sliders' pictures are not drawn onto the card";

  Drag(XOf(4), kRowY, XOf(9), kRowY);
  EXPECT_EQ(Combo(), DomeSlidersAt({0, 1, 2, 3, 9})) << "the slider moves all the same";
  EXPECT_TRUE(reports_.Has("FMDStack::MoveSlider", "no slider pictures"));
  EXPECT_EQ(Shown(XOf(9) + 1, 270), track) << "nothing copied";
}

TEST_F(DomeTest, TheDomeCheckWithoutTheDomesMovieAndTheButtonFlash) {
  GoToCrossroads();
  Click(139, 130);
  ASSERT_EQ(StackName(), "pstak");
  SetVar("domeCheck", 5);
  Click(530, 320);  // the dome check: no movie of code 1 in this game yet
  EXPECT_EQ(Var("domeCheck"), 5) << "left as it was";
  EXPECT_TRUE(reports_.Has("AMovieManager::GetMovie"));
  reports_.Clear();
  const std::uint32_t before = Shown(70, 320);
  Click(70, 320);  // the button flashes its two pictures and ends on the first
  Play(500);
  EXPECT_FALSE(reports_.Has("FMDStack::FlashButton"));
  EXPECT_NE(Shown(70, 320), before);
  EXPECT_EQ(Shown(70, 320) & 0xF8F8F8, 0xF8F800u) << "the first picture, yellow";
}

TEST_F(DomeTest, TheDomeCheckJudgesHowFarTheDomesMovieHasPlayed) {
  GoToCrossroads();
  Click(139, 130);
  ASSERT_EQ(StackName(), "pstak");
  Click(450, 320);  // the lever plays the dome's movie, six seconds long
  AMovieManager* movies = Cluster().GetMovies().GetManager();
  ASSERT_NE(movies, nullptr);
  AMovie* movie = movies->FindMovie(1);
  ASSERT_NE(movie, nullptr);
  ASSERT_TRUE(movie->IsOpen());
  EXPECT_EQ(movie->GetDuration(), 3600);
  EXPECT_TRUE(movie->IsPlaying());

  Play(600);
  Click(530, 320);  // about a second in
  EXPECT_EQ(Var("domeCheck"), 0) << "at " << movie->GetTime();
  Play(3800);
  Click(530, 320);  // past 4.6 s
  EXPECT_EQ(Var("domeCheck"), 1) << "at " << movie->GetTime();
  Play(1500);
  ASSERT_FALSE(movie->IsPlaying()) << "it has ended";

  // Either side of the check's two edges (1/3 s and 4.63 s).
  struct Case {
    std::int32_t time;
    std::int32_t check;
  };
  for (const Case& c : {Case{150, 1}, Case{250, 0}, Case{2700, 0}, Case{2850, 1}, Case{0, 1}}) {
    movie->SetTime(c.time);
    SetVar("domeCheck", 5);
    Click(530, 320);
    EXPECT_EQ(Var("domeCheck"), c.check) << c.time;
  }
  EXPECT_FALSE(reports_.Has("AMovieManager::GetMovie"));
}

}  // namespace
}  // namespace game
