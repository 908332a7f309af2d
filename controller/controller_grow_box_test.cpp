// The grow box dragged with the mouse: the left button resizes the movie
// and its bar (Shift keeping the movie's proportions, Ctrl also whole
// halves of its size, neither below the least bar), the right button moves
// them; the bar takes the layout of its new width.
#include "controller_test_support.h"
#include "platform/testing/desktop.h"

namespace cinbar_test {
namespace {

constexpr int kLeft = 20;
constexpr int kTop = 10;
constexpr int kWidth = 160;
constexpr int kHeight = 100;
constexpr int kPart = 18;

constexpr platform::test_hooks::ScriptedKey kShift{VK_SHIFT, 0x2A, false, VK_LSHIFT};
constexpr platform::test_hooks::ScriptedKey kControl{VK_CONTROL, 0x1D, false, VK_LCONTROL};

class GrowBox : public ControllerWorld {
 protected:
  void SetUp() override {
    ControllerWorld::SetUp();
    if (HasFatalFailure()) return;
    Open();
  }
  // A 160 x 100 movie at (20, 10) with its bar below.
  void Open() {
    const CinMovie movie = OpenMovie(TestMovie(10, kWidth, kHeight), kLeft, kTop);
    ASSERT_NE(movie, 0u);
    ASSERT_NE(OpenController(movie, CinRect{kLeft, kTop, kLeft + kWidth, kTop + kHeight}), 0u);
    UpdateWindow(window_);
    Pump();
  }
  void TearDown() override {
    for (const auto& key : {kShift, kControl}) platform::test_hooks::ScriptKey(window_, key, false);
    Pump();
    ControllerWorld::TearDown();
  }

  CinRect MovieRect() const {
    CinRect rect{};
    CinMovieRectArgs args{movie_, &rect};
    libraries_.Core(kCoreGetMovieRect, &args);
    return rect;
  }
  CinRect Bounds() const {
    CinRect bounds{};
    CinMCRectArgs args{controller_, &bounds};
    Call(kMCGetBoundsRect, &args);
    return bounds;
  }
  POINT GrowBoxCentre() const {
    const RECT box = PartRect(2);
    return POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  }
  // Drags the grow box by (dx, dy) with the button, holding the keys from
  // before the press.
  void Drag(int dx, int dy, platform::test_hooks::ScriptedButton button,
            std::initializer_list<platform::test_hooks::ScriptedKey> keys = {}) {
    for (const auto& key : keys) platform::test_hooks::ScriptKey(window_, key, true);
    const POINT from = GrowBoxCentre();
    platform::test_hooks::ScriptMouseMove(window_, from.x, from.y);
    platform::test_hooks::ScriptMouseButton(window_, button, true, from.x, from.y);
    Pump();
    MoveTo(from.x + dx / 2, from.y + dy / 2);
    MoveTo(from.x + dx, from.y + dy);
    platform::test_hooks::ScriptMouseButton(window_, button, false, from.x + dx, from.y + dy);
    Pump();
    for (const auto& key : keys) platform::test_hooks::ScriptKey(window_, key, false);
    Pump();
  }
};

TEST_F(GrowBox, TheLeftButtonResizesTheMovieAndItsBar) {
  using platform::test_hooks::ScriptedButton;
  struct Case {
    const char* what;
    int dx, dy;
    std::initializer_list<platform::test_hooks::ScriptedKey> keys;
    int width, height;
    bool steps, volume;
  };
  const Case cases[] = {
      {"larger", 40, 20, {}, 200, 120, true, true},
      // 100 wide: no room for the step buttons.
      {"smaller", -60, -40, {}, 100, 60, false, true},
      // Shift: the height of the movie's proportions at the new width...
      {"proportional", 40, 20, {kShift}, 200, 125, true, true},
      // ... or, when the pointer asks for more height, the width of it.
      {"proportional by the height", 0, 60, {kShift}, 256, 160, true, true},
      // Ctrl: 162 rounded down to whole halves of 100 is 150, so 240 wide.
      {"whole halves", 100, 60, {kControl}, 240, 150, true, true},
      // Never below the least bar (86 x 19, one pixel of movie above the
      // bar), where the volume button no longer fits.
      {"least", -500, -500, {}, 86, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseController(controller_);
    Open();
    Drag(c.dx, c.dy, ScriptedButton::kLeft, c.keys);
    const CinRect movie = MovieRect();
    EXPECT_EQ(movie.left, kLeft);
    EXPECT_EQ(movie.top, kTop);
    EXPECT_EQ(movie.right - movie.left, c.width);
    EXPECT_EQ(movie.bottom - movie.top, c.height);
    const CinRect bounds = Bounds();
    EXPECT_EQ(bounds.right, kLeft + c.width);
    EXPECT_EQ(bounds.bottom, kTop + c.height + kPart);
    // The bar lies under the movie, as wide, laid out for its width.
    EXPECT_EQ(PartRect(2).top, kTop + c.height);
    EXPECT_EQ(PartRect(2).right, kLeft + c.width);
    EXPECT_EQ(PartRect(6).right > PartRect(6).left, c.steps);
    EXPECT_EQ(PartRect(7).right > PartRect(7).left, c.volume);
    EXPECT_EQ(GetCapture(), nullptr);
  }
}

TEST_F(GrowBox, TheMovieKeepsItsSizeUntilTheRelease) {
  const POINT from = GrowBoxCentre();
  PressAt(from.x, from.y);
  MoveTo(from.x + 40, from.y + 20);
  EXPECT_EQ(MovieRect().right - MovieRect().left, kWidth);
  EXPECT_EQ(MovieRect().bottom - MovieRect().top, kHeight);
  ReleaseAt(from.x + 40, from.y + 20);
  EXPECT_EQ(MovieRect().right - MovieRect().left, 200);
}

// With the controller's keys on, pressing Shift during a drag takes the
// outline to the movie's proportions without the pointer moving.
TEST_F(GrowBox, ShiftPressedDuringTheDragKeepsTheProportions) {
  Action(mcActionSetKeysEnabled, 1);
  const POINT from = GrowBoxCentre();
  PressAt(from.x, from.y);
  MoveTo(from.x + 40, from.y + 20);
  platform::test_hooks::ScriptKey(window_, kShift, true);
  Pump();
  ReleaseAt(from.x + 40, from.y + 20);
  EXPECT_EQ(MovieRect().right - MovieRect().left, 200);
  EXPECT_EQ(MovieRect().bottom - MovieRect().top, 125);
}

// The client's bounds hold the size; without bounds there is no grow box.
TEST_F(GrowBox, TheBoundsHoldTheSizeAndNoBoundsNoGrowBox) {
  CinRect bounds{0, 0, 200, 150};
  Action(mcActionSetGrowBoxBounds, reinterpret_cast<std::uintptr_t>(&bounds));
  Drag(100, 100, platform::test_hooks::ScriptedButton::kLeft);
  EXPECT_EQ(MovieRect().right - MovieRect().left, 200);
  EXPECT_EQ(MovieRect().bottom - MovieRect().top, 150 - kPart);
  bounds = CinRect{};
  Action(mcActionSetGrowBoxBounds, reinterpret_cast<std::uintptr_t>(&bounds));
  Pump();
  EXPECT_EQ(PartRect(2).right, PartRect(2).left);
  EXPECT_EQ(PartRect(6).right, kLeft + 200);  // the step buttons take the grow box's place
}

TEST_F(GrowBox, TheRightButtonMovesTheMovieAndItsBar) {
  Drag(30, 20, platform::test_hooks::ScriptedButton::kRight);
  const CinRect movie = MovieRect();
  EXPECT_EQ(movie.left, kLeft + 30);
  EXPECT_EQ(movie.top, kTop + 20);
  EXPECT_EQ(movie.right - movie.left, kWidth);
  EXPECT_EQ(movie.bottom - movie.top, kHeight);
  EXPECT_EQ(PartRect(2).right, kLeft + 30 + kWidth);
  EXPECT_EQ(PartRect(2).top, kTop + 20 + kHeight);
}

// Made smaller or moved, the movie and its bar leave the window's own
// background where they were.
TEST_F(GrowBox, TheWindowPaintsWhereTheMovieAndItsBarWere) {
  using platform::test_hooks::ScriptedButton;
  struct GrowBoxLeftCase {
    const char* what;
    int dx, dy;
    ScriptedButton button;
    std::vector<POINT> uncovered;
  };
  const GrowBoxLeftCase cases[] = {
      // 100 x 60 from 160 x 100: the old movie right of and below the new
      // one, and the old bar.
      {"smaller", -60, -40, ScriptedButton::kLeft, {{150, 50}, {100, 100}, {60, 120}, {170, 120}}},
      {"moved", 30, 20, ScriptedButton::kRight, {{25, 50}, {100, 15}, {40, 125}}},
  };
  for (const GrowBoxLeftCase& c : cases) {
    SCOPED_TRACE(c.what);
    CloseController(controller_);
    Open();
    Drag(c.dx, c.dy, c.button);
    UpdateWindow(window_);
    Pump();
    platform::test_hooks::PresentedFrame frame;
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    for (const POINT p : c.uncovered) {
      EXPECT_EQ(frame.pixels[static_cast<std::size_t>(p.y) * frame.width + p.x] & 0xF0F0F0, 0xF0F0F0u)
          << p.x << "," << p.y;
    }
  }
}

// A movie with no picture (its rectangle empty) has no proportions to keep:
// the drag sizes the bar's own bounds and the keys change nothing.
TEST_F(GrowBox, WithoutAMovieRectangleTheBarsBoundsAreDragged) {
  CloseController(controller_);
  moview::SampleChoices choices;
  choices.video = false;
  choices.soundRate = 11025;
  const CinMovie movie = OpenMovie(moview::WriteMovieAtomFile(moview::SampleMovie(choices)), kLeft, kTop);
  ASSERT_NE(movie, 0u);
  ASSERT_NE(OpenController(movie, CinRect{kLeft, kTop, kLeft + 150, kTop + 30}), 0u);
  Pump();
  ASSERT_EQ(MovieRect().right, MovieRect().left);
  const RECT before = PartRect(2);
  ASSERT_EQ(before.right, kLeft + 150);
  Drag(-20, 0, platform::test_hooks::ScriptedButton::kLeft, {kShift});
  EXPECT_EQ(PartRect(2).right, kLeft + 130);
  EXPECT_EQ(PartRect(2).bottom - PartRect(2).top, kPart);
  // The movie is given no rectangle of the bar's making.
  EXPECT_EQ(MovieRect().right, MovieRect().left);
}

}  // namespace
}  // namespace cinbar_test
