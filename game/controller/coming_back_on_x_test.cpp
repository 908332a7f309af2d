// The program on a real X display (an X server of the test's own) going
// behind another window and coming back, as a player switches away and
// back: the click that brings it back, and a box or dialog of the game that
// was waiting for the player meanwhile.
#include <gtest/gtest.h>
#include <strings.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/xvfb_server.h"
#include "real_display_test_support.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using platform::test_hooks::XvfbScreen;
using test_support::Count;
using test_support::Differing;
using test_support::DifferingIn;
using test_support::GameOnDisplay;
using test_support::kEndBound;
using test_support::kShowBound;
using test_support::Placed;
using test_support::PlaceIn;
using test_support::PlaceOn;
using test_support::Probe;
using test_support::ProgramWindowPlace;
using test_support::ReadScreenFile;
using test_support::Screen;
using test_support::Snapshot;
using namespace std::chrono_literals;

constexpr char kSaveQuestion[] = "Do you want to save the changes to your game?";

// Checks what the screen shows until the condition holds or the bound
// passes; false then.
bool ShowsWithin(GameOnDisplay& game, std::chrono::milliseconds bound,
                 const std::function<bool(const Screen&)>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (holds(Snapshot(game.server(), game.folder()))) return true;
    if (std::chrono::steady_clock::now() > deadline || !game.program().running()) return false;
    game.program().WaitForEnd(200ms);
  }
}

// The screen once it has stood still for a moment.
Screen StillScreen(GameOnDisplay& game) {
  Screen last;
  Screen now = Snapshot(game.server(), game.folder());
  for (int looks = 0; looks < 50 && (last.pixels.empty() || now.pixels != last.pixels); ++looks) {
    game.program().WaitForEnd(300ms);
    last = std::move(now);
    now = Snapshot(game.server(), game.folder());
  }
  return now;
}

// A display point of the game's picture, as the display shows it while the
// game is in front.
std::vector<std::string> At(const Placed& placed, int x, int y) {
  return {std::to_string(placed.pictureLeft + x * placed.factor),
          std::to_string(placed.pictureTop + y * placed.factor)};
}

// A part of the game's picture, in its own pixels.
struct Part {
  int left, top, right, bottom;
};

// Display pixels of a part of the picture that differ between two screens:
// all of them when the screens differ in size.
int DifferingInPart(const Screen& a, const Screen& b, const Placed& placed, const Part& part) {
  const int area = (part.right - part.left) * (part.bottom - part.top) * placed.factor * placed.factor;
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return area;
  return DifferingIn(a, b, placed.pictureLeft + part.left * placed.factor, placed.pictureTop + part.top * placed.factor,
                     placed.pictureLeft + part.right * placed.factor, placed.pictureTop + part.bottom * placed.factor);
}

// The entrance's lever has opened the door: the game shows its picture
// where it shows it in front (the sky as before), the doorway now dark.
bool TheDoorOpened(const Screen& card, const Screen& now, const Placed& placed) {
  constexpr Part kSky{0, 0, 608, 100};
  constexpr Part kDoor{260, 120, 350, 320};
  const int doorArea = (kDoor.right - kDoor.left) * (kDoor.bottom - kDoor.top) * placed.factor * placed.factor;
  return DifferingInPart(card, now, placed, kSky) == 0 && DifferingInPart(card, now, placed, kDoor) > doorArea * 9 / 10;
}

// The player, with the game in front, pulls the entrance's lever; true once
// the door shows open.
bool PullTheLever(GameOnDisplay& game, const Placed& placed) {
  std::vector<std::string> lever = {"click"};
  for (const std::string& word : At(placed, 480, 250)) lever.push_back(word);
  return Probe(game.server(), {"focus"}) == 0 && Probe(game.server(), lever) == 0 &&
         ShowsWithin(game, kShowBound, [&](const Screen& now) { return TheDoorOpened(game.card(), now, placed); });
}

// The game in front, then another window has the focus for a moment: the
// screen as it showed once the game had gone (its screen changed and stood
// still), or when the bound passed.
Screen AwayForAMoment(GameOnDisplay& game, std::chrono::milliseconds bound = 1500ms) {
  const fs::path file = game.folder() / "away.ppm";
  EXPECT_EQ(Probe(game.server(), {"focus"}), 0);
  game.program().WaitForEnd(300ms);
  EXPECT_EQ(Probe(game.server(), {"away", std::to_string(bound.count()), file.string()}), 0);
  return ReadScreenFile(file);
}

// The display of the cases that come back to the game's mode at twice its
// size with no bars beside it: a third fewer pixels to draw and to read than
// on a 1920 x 1080 display, whose bars the click cases above keep.
constexpr XvfbScreen kTwiceTheSize{1280, 960, 24};

// The player clicks the game's window, which another window's had the focus
// meanwhile, right on the entrance's lever: the click that brings the game
// back pulls it, as the same click in the foreground would.
struct ClickBack {
  const char* what;
  XvfbScreen screen;
  std::vector<std::string> environment;
  bool keepUserResolution;
  const char* click;  // the probe's command
  // What the player does in the game before it goes (the probe's commands).
  std::vector<std::vector<std::string>> beforeLeaving = {};
};

void ExpectTheClickBackPullsTheLever(const ClickBack& c) {
  GameOnDisplay game(c.screen, c.environment, c.keepUserResolution);
  ASSERT_TRUE(game.Started()) << c.what;
  // In a window, the screen fills the window where it lies.
  const bool windowed = !c.environment.empty();
  const Placed placed = windowed ? PlaceIn(ProgramWindowPlace(game.server(), game.folder()), 640, 480)
                                 : PlaceOn(c.screen, c.keepUserResolution);
  if (!c.beforeLeaving.empty()) {
    for (const std::vector<std::string>& command : c.beforeLeaving)
      ASSERT_EQ(Probe(game.server(), command), 0) << c.what;
    ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return Differing(now, game.card()) > 0; }))
        << c.what << ": nothing the player did shows";
    StillScreen(game);
  }
  AwayForAMoment(game);
  std::vector<std::string> click = {c.click};
  for (const std::string& word : At(placed, 480, 250)) click.push_back(word);
  ASSERT_EQ(Probe(game.server(), click), 0) << c.what;
  EXPECT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return TheDoorOpened(game.card(), now, placed); }))
      << c.what << ": the click did not reach the lever\n"
      << game.program().Errors();
}

// The game switches the display's mode as it comes back (its screen twice
// the size on the display, the player's own screen as it is while the game
// is away); whether the window manager gives the game the focus with the
// click or the click comes alone. (Each case is a CTest entry of its own,
// as are those below: a game played on a loaded machine takes a while.)
TEST(ClickComingBackOnXTest, TheClickAloneThatBringsTheGameBackToItsModeHitsWhatLiesUnderThePointer) {
  ExpectTheClickBackPullsTheLever({"the click alone", {1920, 1080, 24}, {}, false, "click"});
}

TEST(ClickComingBackOnXTest, TheClickThatBringsTheGameBackToItsModeWithTheFocusHitsWhatLiesUnderThePointer) {
  ExpectTheClickBackPullsTheLever({"with the focus", {1920, 1080, 24}, {}, false, "focus-click"});
}

// The player opened the game's menu (a lone Alt and Down) before going: it
// closes as the game goes instead of taking the click that brings it back.
TEST(MenuComingBackOnXTest, TheClickThatBringsTheGameBackHitsWhatLiesUnderThePointerThoughItsMenuWasOpen) {
  ExpectTheClickBackPullsTheLever({"the menu open when the game went",
                                   kTwiceTheSize,
                                   {},
                                   false,
                                   "click",
                                   {{"focus"}, {"key", "Alt_L"}, {"key", "Down"}}});
}

// The game's screen lies on the display as it did while the game was away.
TEST(ClickComingBackInPlaceOnXTest, TheClickThatBringsTheGameBackAsItIsHitsWhatLiesUnderThePointer) {
  ExpectTheClickBackPullsTheLever({"as it is", {640, 480, 24}, {}, false, "click"});
}

TEST(ClickComingBackInPlaceOnXTest, TheClickThatBringsTheGameBackAtTheUsersResolutionHitsWhatLiesUnderThePointer) {
  ExpectTheClickBackPullsTheLever({"keeping the user's resolution", {1280, 720, 24}, {}, true, "click"});
}

TEST(ClickComingBackInPlaceOnXTest, TheClickThatBringsTheGameBackInAWindowHitsWhatLiesUnderThePointer) {
  ExpectTheClickBackPullsTheLever({"in a window", {1024, 768, 24}, {"VELMOR_WINDOWED=1"}, false, "click"});
}

constexpr Part kView{0, 0, 608, 392};
constexpr int kViewArea = 608 * 392;

// Counts the view's pixels that differ between two screens of one size and
// never differed before, marking them in changed (the screen's size).
int NewlyChangingInView(const Screen& a, const Screen& b, const Placed& placed, std::vector<bool>& changed) {
  int count = 0;
  for (int y = placed.pictureTop; y < placed.pictureTop + kView.bottom * placed.factor; ++y) {
    for (int x = placed.pictureLeft; x < placed.pictureLeft + kView.right * placed.factor; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * a.width + x;
      if (a.pixels[at] == b.pixels[at] || changed[at]) continue;
      changed[at] = true;
      ++count;
    }
  }
  return count;
}

// Clicks the point of the picture and waits for the next card: most of the
// view changed, then settled but for what moves on it: whether it came. The
// card's own water, movies and fireflies change the same pixels over and
// over (the tower's water a tenth of the view between two looks), so the
// card stands once the pixels that change between two looks had nearly all
// changed before. The transitions of this walk, at the game's default
// speed, are over within one look; a slow scroll or blend, which changes
// pixels again, would look standing too soon. A click the game ignored (the
// last card's scripts still running, which its settled picture does not
// tell) changed nothing, and is given again.
bool ClickOnTo(GameOnDisplay& game, const Placed& placed, int x, int y) {
  const Screen before = Snapshot(game.server(), game.folder());
  std::vector<std::string> click = {"click"};
  for (const std::string& word : At(placed, x, y)) click.push_back(word);
  const int factors = placed.factor * placed.factor;
  bool went = false;
  for (int attempt = 0; attempt < 4 && !went; ++attempt) {
    if (Probe(game.server(), click) != 0) return false;
    went = ShowsWithin(game, 10s, [&](const Screen& now) {
      return DifferingInPart(before, now, placed, kView) > kViewArea * factors / 2;
    });
  }
  if (!went) return false;
  Screen last = Snapshot(game.server(), game.folder());
  std::vector<bool> changed(last.pixels.size());
  return ShowsWithin(game, kShowBound, [&](const Screen& now) {
    if (now.pixels.empty() || now.width != last.width || now.height != last.height) {
      changed.assign(now.pixels.size(), false);
      last = now;
      return false;
    }
    const bool settled = NewlyChangingInView(last, now, placed, changed) < kViewArea * factors / 100;
    last = now;
    return settled;
  });
}

// The pixels of a part of the picture that are of one colour.
int OfColour(const Screen& screen, const Placed& placed, const Part& part, std::uint32_t colour) {
  int count = 0;
  for (int y = part.top * placed.factor; y < part.bottom * placed.factor; ++y) {
    for (int x = part.left * placed.factor; x < part.right * placed.factor; ++x) {
      const std::size_t at = static_cast<std::size_t>(placed.pictureTop + y) * screen.width + placed.pictureLeft + x;
      count += at < screen.pixels.size() && screen.pixels[at] == colour ? 1 : 0;
    }
  }
  return count;
}

// The player has picked up the marsh's items; the inventory strip under the
// view shows them when the pointer comes down to it. The game goes behind
// another window, the pointer comes down to the strip meanwhile, and the
// click that brings the game back lands on the rebel's token: the strip is
// there for it and the token's close view opens, as in the foreground.
TEST(InventoryComingBackOnXTest, TheClickThatBringsTheGameBackOpensTheItemOfTheStripUnderThePointer) {
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(PullTheLever(game, placed));
  // Through the door to the hall, on to the tower and the marsh.
  ASSERT_TRUE(ClickOnTo(game, placed, 300, 220)) << "the hall\n" << game.program().Errors();
  ASSERT_TRUE(ClickOnTo(game, placed, 300, 220)) << "the tower\n" << game.program().Errors();
  ASSERT_TRUE(ClickOnTo(game, placed, 550, 120)) << "the marsh\n" << game.program().Errors();
  // The cage gives the items: the strip shows them when the pointer comes
  // down to it (a click the game ignored is given again), and hides them
  // once the pointer goes back up into the view.
  constexpr Part kStrip{0, 392, 608, 436};
  constexpr std::uint32_t kTokenRed = 0xFF0000;
  std::vector<std::string> cage = {"click"};
  for (const std::string& word : At(placed, 230, 305)) cage.push_back(word);
  std::vector<std::string> token = {"move-to"};
  for (const std::string& word : At(placed, 314, 413)) token.push_back(word);
  std::vector<std::string> view = {"move-to"};
  for (const std::string& word : At(placed, 300, 200)) view.push_back(word);
  bool carried = false;
  for (int attempt = 0; attempt < 3 && !carried; ++attempt) {
    ASSERT_EQ(Probe(game.server(), view), 0);
    ASSERT_EQ(Probe(game.server(), cage), 0);
    game.program().WaitForEnd(500ms);
    ASSERT_EQ(Probe(game.server(), token), 0);
    carried = ShowsWithin(game, 5s, [&](const Screen& now) { return OfColour(now, placed, kStrip, kTokenRed) > 0; });
  }
  ASSERT_TRUE(carried) << "the strip shows no token\n" << game.program().Errors();
  ASSERT_EQ(Probe(game.server(), view), 0);
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) {
    return OfColour(now, placed, kStrip, kTokenRed) == 0;
  })) << "the strip stays";

  AwayForAMoment(game);
  ASSERT_EQ(Probe(game.server(), token), 0);
  token[0] = "click";
  ASSERT_EQ(Probe(game.server(), token), 0);
  // The token's close view: its red square over the middle of the view.
  constexpr Part kMiddle{294, 190, 314, 210};
  EXPECT_TRUE(ShowsWithin(game, kShowBound,
                          [&](const Screen& now) {
                            return OfColour(now, placed, kMiddle, kTokenRed) == 20 * 20 * placed.factor * placed.factor;
                          }))
      << "the click did not open the token\n"
      << game.program().Errors();
}

// The game with a changed game (the lever pulled), asking whether to save
// it as its window is closed: the question as the screen shows it.
struct AskedToSave {
  bool asked = false;
  Screen question;
};
AskedToSave AskToSave(GameOnDisplay& game, const Placed& placed) {
  AskedToSave result;
  if (!PullTheLever(game, placed)) return result;
  if (Probe(game.server(), {"close"}) != 0 || !game.program().WaitForError(kSaveQuestion, kShowBound)) return result;
  result.question = StillScreen(game);
  result.asked = true;
  return result;
}

// The pixels near the face of the boxes' buttons and frames (within what a
// 16-bit display keeps of each channel).
int BoxFace(const Screen& screen) {
  int count = 0;
  for (std::uint32_t pixel : screen.pixels) {
    bool near = true;
    for (int shift : {0, 8, 16}) {
      const int channel = static_cast<int>((pixel >> shift) & 0xFF);
      near = near && channel >= 0xC0 - 8 && channel <= 0xC0 + 8;
    }
    count += near ? 1 : 0;
  }
  return count;
}

// The player pulls the entrance's lever and walks through the door to the
// hall and back, again and again, each card's ambient sounds fading into
// the next's. Right after each click on the way (`after` milliseconds)
// another window takes the focus, the game going while the sounds fade,
// and a second later a click on the game beside the view's hotspots brings
// it back. Then the player closes the game: it asks whether to save, and N
// ends it.
void ExpectTheGameToAnswerAfterSwitchesRightAfterCardChanges(int after) {
  constexpr int kSwitches = 4;
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(PullTheLever(game, placed));

  // The game's screen at twice its size reaches far beyond where it lies,
  // at its own size, while the game is away.
  const auto inFront = [&](const Screen& now) {
    return now.width == display.width && now.height == display.height &&
           test_support::LitIn(now, placed.pictureLeft + 608 * placed.factor - 100, placed.pictureTop,
                               placed.pictureLeft + 608 * placed.factor, placed.pictureTop + 392 * placed.factor) > 0;
  };
  std::vector<std::string> back = {"focus-click"};
  for (const std::string& word : At(placed, 20, 20)) back.push_back(word);
  for (int step = 0; step < kSwitches; ++step) {
    // Through the door, or the hall's way back. A click the game left, its
    // script still running, finds the other way where it stands: the walk
    // stays between the entrance, the hall and the tower.
    std::vector<std::string> away = {"click-away"};
    for (const std::string& word : At(placed, 300, step % 2 == 0 ? 220 : 370)) away.push_back(word);
    away.insert(away.end(), {std::to_string(after), "1000"});
    ASSERT_EQ(Probe(game.server(), away), 0);
    ASSERT_EQ(Probe(game.server(), back), 0);
    ASSERT_TRUE(ShowsWithin(game, kShowBound, inFront)) << "the game did not come back after switch " << step << "\n"
                                                        << game.program().Errors();
  }
  ASSERT_EQ(Probe(game.server(), {"close"}), 0);
  ASSERT_TRUE(game.program().WaitForError(kSaveQuestion, kShowBound))
      << "the game does not answer after the switches"
      << (game.program().running() ? "" : ": it ended, status " + std::to_string(game.program().status())) << "\n"
      << game.program().Errors();
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [](const Screen& now) { return BoxFace(now) > 4 * 100 * 40; }));
  ASSERT_EQ(Probe(game.server(), {"key", "n"}), 0);
  ASSERT_TRUE(game.program().WaitForEnd(kEndBound)) << "N did not answer the question\n" << game.program().Errors();
  EXPECT_EQ(game.program().status(), 0);
}

// Each case an entry of its own, side by side.
TEST(CardChangeComingBackOnXTest, FiftyMillisecondsAfterTheClick) {
  ExpectTheGameToAnswerAfterSwitchesRightAfterCardChanges(50);
}
TEST(CardChangeComingBackOnXTest, SeventyFiveMillisecondsAfterTheClick) {
  ExpectTheGameToAnswerAfterSwitchesRightAfterCardChanges(75);
}
TEST(CardChangeComingBackOnXTest, ATenthOfASecondAfterTheClick) {
  ExpectTheGameToAnswerAfterSwitchesRightAfterCardChanges(100);
}

// While the game is away the question stays whole, at the game's own
// scale then (the player's display mode is back); when the game comes
// back, by the desktop's focus or by a click on its window (the probe's
// command, given the place of the game's picture), the question shows as
// it did, its first button with the focus, and N answers it: the game ends
// without saving.
void ExpectTheQuestionToStayWholeAndTakeTheKeys(
    const std::function<std::vector<std::string>(const Placed&)>& comeBack) {
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  const AskedToSave asked = AskToSave(game, placed);
  ASSERT_TRUE(asked.asked) << game.program().Errors();
  const int face = BoxFace(asked.question);
  ASSERT_GT(face, 4 * 100 * 40) << "a box is shown";

  // However long the game takes to go on a loaded machine.
  const Screen away = AwayForAMoment(game, 15s);
  // Shown at half the scale: a quarter of the pixels.
  EXPECT_NEAR(BoxFace(away) * 4, face, face / 10) << "the box is not whole while the game is away";

  ASSERT_EQ(Probe(game.server(), comeBack(placed)), 0);
  EXPECT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels == asked.question.pixels; }))
      << "the question is not back as it was, its button with the focus";
  ASSERT_EQ(Probe(game.server(), {"key", "n"}), 0);
  ASSERT_TRUE(game.program().WaitForEnd(kEndBound)) << "N did not answer the question\n" << game.program().Errors();
  EXPECT_EQ(game.program().status(), 0);
}

TEST(BoxComingBackOnXTest, AQuestionStaysWholeWhileTheGameIsAwayAndTakesTheKeysWhenTheFocusComesBack) {
  ExpectTheQuestionToStayWholeAndTakeTheKeys([](const Placed&) { return std::vector<std::string>{"focus"}; });
}

TEST(BoxComingBackOnXTest, AQuestionStaysWholeWhileTheGameIsAwayAndTakesTheKeysAfterAClickBesideIt) {
  ExpectTheQuestionToStayWholeAndTakeTheKeys([](const Placed& placed) {
    return std::vector<std::string>{"focus-click", At(placed, 20, 20)[0], At(placed, 20, 20)[1]};
  });
}

// The desktop ends the session while the game is behind another window:
// the game asks whether to save without coming back to the front, its
// question whole on the player's own screen (the game's screen at its
// corner, at its own scale, nothing beside it); when the game comes back
// the question takes the keys, and N answers it.
TEST(SessionEndWhileAwayOnXTest, TheGameAsksWithoutComingBackAndTheQuestionTakesTheKeysOnceItDoes) {
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  ASSERT_TRUE(PullTheLever(game, placed));
  AwayForAMoment(game);

  game.program().Signal(SIGTERM);
  ASSERT_TRUE(game.program().WaitForError(kSaveQuestion, kShowBound)) << game.program().Errors();
  const Screen asked = StillScreen(game);
  EXPECT_EQ(test_support::LitIn(asked, 640, 0, display.width, display.height), 0)
      << "the game came back to its own screen by itself";
  EXPECT_GT(BoxFace(asked), 100 * 40) << "no whole question on the player's screen";

  ASSERT_EQ(Probe(game.server(), {"focus"}), 0);
  EXPECT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return BoxFace(now) > 4 * 100 * 40; }))
      << "the question is not back at the game's scale";
  ASSERT_EQ(Probe(game.server(), {"key", "n"}), 0);
  ASSERT_TRUE(game.program().WaitForEnd(kEndBound)) << "N did not answer the question\n" << game.program().Errors();
  EXPECT_EQ(game.program().status(), 0);
}

bool SavedAs(const fs::path& folder, const std::string& name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0 && entry.file_size() > 0) return true;
  return false;
}

// The player answers Yes, the save dialog opens, and the game goes away
// and comes back before the player types a name: the name goes into the
// dialog's field and Enter saves the game under it.
TEST(DialogComingBackOnXTest, TheSaveDialogTakesTheNameTypedWhenTheGameComesBack) {
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  const AskedToSave asked = AskToSave(game, placed);
  ASSERT_TRUE(asked.asked) << game.program().Errors();
  ASSERT_EQ(Probe(game.server(), {"key", "y"}), 0);
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels != asked.question.pixels; }))
      << "no save dialog";
  const Screen dialog = StillScreen(game);

  AwayForAMoment(game);
  ASSERT_EQ(Probe(game.server(), {"focus"}), 0);
  EXPECT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels == dialog.pixels; }))
      << "the save dialog is not back as it was";
  ASSERT_EQ(Probe(game.server(), {"key", "c", "o", "m", "e", "b", "a", "c", "k", "Return"}), 0);
  ASSERT_TRUE(game.program().WaitForEnd(kEndBound)) << "the name and Enter did not save\n" << game.program().Errors();
  EXPECT_EQ(game.program().status(), 0);
  EXPECT_TRUE(SavedAs(game.folder() / "XDG_DATA_HOME", "comeback.vlm"));
}

// The desktop ends the session while the game asks whether to save as its
// window closes: a second question comes over the first. Once the second is
// cancelled, the first shows as it was, the focus on the button the player
// had moved it to, and Enter presses that button: No, and the game ends.
TEST(DialogComingBackOnXTest, AQuestionOverAQuestionLeavesTheFirstTakingTheKeys) {
  const XvfbScreen display = kTwiceTheSize;
  const Placed placed = PlaceOn(display, false);
  GameOnDisplay game(display);
  ASSERT_TRUE(game.Started());
  const AskedToSave asked = AskToSave(game, placed);
  ASSERT_TRUE(asked.asked) << game.program().Errors();
  ASSERT_EQ(Probe(game.server(), {"key", "Tab"}), 0);
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels != asked.question.pixels; }))
      << "Tab moved the focus to No";
  const Screen onNo = StillScreen(game);

  game.program().Signal(SIGTERM);
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen&) {
    return Count(game.program().Errors(), kSaveQuestion) == 2;
  })) << game.program().Errors();
  // The second question has the focus on its first button.
  ASSERT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels == asked.question.pixels; }));
  ASSERT_EQ(Probe(game.server(), {"key", "Escape"}), 0);
  EXPECT_TRUE(ShowsWithin(game, kShowBound, [&](const Screen& now) { return now.pixels == onNo.pixels; }))
      << "the first question lost the focus";
  ASSERT_EQ(Probe(game.server(), {"key", "Return"}), 0);
  ASSERT_TRUE(game.program().WaitForEnd(kEndBound)) << "Enter did not answer the first question\n"
                                                    << game.program().Errors();
  EXPECT_EQ(game.program().status(), 0);
}

}  // namespace
}  // namespace game
