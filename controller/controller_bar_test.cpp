// The bar's windows: its layouts by width, its pixels against golden
// pictures, and the mouse on its play button, step buttons, slider and
// volume fader.
#include <fstream>
#include <sstream>

#include "controller_test_support.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "slider_geometry.h"
#include "win/winmm.h"

namespace cinbar_test {
namespace {

constexpr int kMovieLeft = 20;
constexpr int kMovieTop = 10;

class ControllerBar : public ControllerWorld {
 protected:
  // A 160 x 100 movie at (20, 10) with its bar below, `width` wide.
  void OpenWithWidth(int width, std::uint32_t barFlags = 0, bool sound = false) {
    const CinMovie movie = OpenMovie(TestMovie(10, 160, 100, sound), kMovieLeft, kMovieTop);
    ASSERT_NE(movie, 0u);
    ASSERT_NE(OpenController(movie, CinRect{kMovieLeft, kMovieTop, kMovieLeft + width, kMovieTop + 100}), 0u);
    if (barFlags != 0) Action(mcActionSetFlags, barFlags);
    UpdateWindow(window_);
    Pump();
  }
  POINT Centre(int id) const {
    const RECT r = PartRect(id);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  HWND Fader() const {
    // The bar's pop-up: found through the volume button's press below.
    return fader_;
  }
  // The window's presented pixels over the bar, one letter a pixel.
  std::string BarPicture() {
    UpdateWindow(window_);
    Pump();
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(window_, &frame)) return "no frame";
    RECT bar{};
    GetWindowRect(Bar(), &bar);
    RECT window{};
    GetWindowRect(window_, &window);
    std::string picture;
    for (int y = bar.top - window.top; y < bar.bottom - window.top; ++y) {
      for (int x = bar.left - window.left; x < bar.right - window.left; ++x) {
        // The display keeps fewer bits a channel: the nearest of the bar's colours.
        const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
        struct Named {
          std::uint32_t rgb;
          char letter;
        };
        static const Named kColours[] = {{0x000000, 'X'}, {0xFFFFFF, 'o'}, {0xC0C0C0, 'l'},
                                         {0x808080, 'g'}, {0x404040, 'd'}, {0x000080, 'b'}};
        char letter = '?';
        int best = 3 * 24 * 24;
        for (const Named& named : kColours) {
          int distance = 0;
          for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((named.rgb >> shift) & 0xFF);
            distance += d * d;
          }
          if (distance < best) {
            best = distance;
            letter = named.letter;
          }
        }
        picture += letter;
      }
      picture += '\n';
    }
    return picture;
  }
  HWND fader_ = nullptr;
};

// Which parts each width shows, and where the play button lies.
TEST_F(ControllerBar, TheWidthChoosesTheLayout) {
  struct Case {
    int width;
    bool volume, play, slider, steps, grow;
  };
  // 18-pixel parts with a grow box: 121, 87, 70, 52, 35 and 18 pixels are
  // the least widths of layouts 0 to 5.
  const Case cases[] = {
      {200, true, true, true, true, true},    {121, true, true, true, true, true},
      {120, true, true, true, false, true},   {87, true, true, true, false, true},
      {86, false, true, true, false, true},   {70, false, true, true, false, true},
      {69, true, true, false, false, true},   {52, true, true, false, false, true},
      {51, false, true, false, false, true},  {35, false, true, false, false, true},
      {34, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    OpenWithWidth(c.width);
    const auto shown = [&](int id) { return PartRect(id).right > PartRect(id).left; };
    EXPECT_EQ(shown(7), c.volume);
    EXPECT_EQ(shown(3), c.play);
    EXPECT_EQ(shown(4), c.slider);
    EXPECT_EQ(shown(5), c.steps);
    EXPECT_EQ(shown(6), c.steps);
    EXPECT_EQ(shown(2), c.grow);
    if (c.play) {
      EXPECT_EQ(PartRect(3).left, kMovieLeft + (c.volume ? 17 : 0));
    }
    if (c.grow) {
      EXPECT_EQ(PartRect(2).right, kMovieLeft + c.width);
    }
    if (c.slider) {
      EXPECT_EQ(PartRect(4).left, PartRect(3).right - 1);
    }
    CloseController(controller_);
  }
}

// Making the bar leaves the window's own painting to the window everywhere
// but over the movie: its background shows beside the movie.
// A bar as wide as the movie keeps its size from the binding to its place;
// a wider one is laid out again on the way, while the movie is still where
// the binding put it.
TEST_F(ControllerBar, TheWindowPaintsAroundTheMovieAndItsBar) {
  for (const int width : {160, 200}) {
    SCOPED_TRACE(width);
    // As a new window: nothing painted yet, all of it waiting for its paint.
    HDC dc = GetDC(window_);
    RECT client{};
    GetClientRect(window_, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window_, dc);
    InvalidateRect(window_, nullptr, TRUE);
    OpenWithWidth(width);
    platform::test_hooks::PresentedFrame frame;
    ASSERT_TRUE(platform::test_hooks::LastPresentedFrame(window_, &frame));
    const auto at = [&](int x, int y) {
      return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xF0F0F0;
    };
    for (const POINT p : {POINT{5, 5}, POINT{10, 60}, POINT{100, 4}, POINT{230, 60}, POINT{100, 140}}) {
      EXPECT_EQ(at(p.x, p.y), 0xF0F0F0u) << p.x << "," << p.y;
    }
    CloseController(controller_);
  }
}

// A hidden bar leaves a badge on the movie; clicking it shows the bar.
TEST_F(ControllerBar, TheBadgeOfAHiddenBarShowsItAgain) {
  OpenWithWidth(160);
  Action(mcActionSetUseBadge, 1);
  CinMCFlagArgs hide{controller_, 0};
  Call(kMCSetVisible, &hide);
  ASSERT_FALSE(IsWindowVisible(Bar()));
  void* region = nullptr;
  CinMCBadgeArgs badge{controller_, 0, &region};
  EXPECT_EQ(Call(kMCDrawBadge, &badge), 0);
  ASSERT_NE(region, nullptr);
  RECT box{};
  GetRgnBox(static_cast<HRGN>(region), &box);
  EXPECT_EQ(box.left, kMovieLeft + 9);
  EXPECT_EQ(box.top, kMovieTop + 100 - 22);
  EXPECT_EQ(box.right, kMovieLeft + 22);
  EXPECT_EQ(box.bottom, kMovieTop + 100 - 7);
  ClickAt(kMovieLeft + 40, kMovieTop + 50);  // the movie, not the badge
  EXPECT_FALSE(IsWindowVisible(Bar()));
  ClickAt(kMovieLeft + 15, kMovieTop + 100 - 15);
  EXPECT_TRUE(IsWindowVisible(Bar()));
  CinInstanceArgs plain{controller_};
  EXPECT_EQ(Call(kMCIsControllerVisible, &plain), 1);
}

TEST_F(ControllerBar, HidingTheVolumeButtonMovesPlayToTheLeftEdge) {
  OpenWithWidth(200, kMCHideVolume);
  EXPECT_EQ(PartRect(7).right, PartRect(7).left);
  EXPECT_EQ(PartRect(3).left, kMovieLeft);
  EXPECT_EQ(PartRect(4).left, kMovieLeft + 17);
}

TEST_F(ControllerBar, ABarNarrowerThanItsLeastLayoutKeepsItsParts) {
  OpenWithWidth(200);
  const RECT play = PartRect(3);
  CinRect narrow{kMovieLeft, kMovieTop, kMovieLeft + 10, kMovieTop + 60};
  CinMCRectArgs args{controller_, &narrow};
  EXPECT_EQ(Call(kMCSetControllerRect, &args), 0);
  Pump();
  EXPECT_EQ(PartRect(3).left, play.left);  // 10 pixels: no layout fits, nothing moved
}

TEST_F(ControllerBar, AnEmptyMovieRectangleHidesTheBar) {
  OpenWithWidth(200);
  const CinRect empty{40, 40, 40, 40};
  CinMCPositionArgs args{controller_, &empty, nullptr, 3};
  Call(kMCPositionController, &args);
  Pump();
  EXPECT_FALSE(IsWindowVisible(Bar()));
  CinRect bounds{};
  CinMCRectArgs boundsArgs{controller_, &bounds};
  EXPECT_EQ(Call(kMCGetBoundsRect, &boundsArgs), 0);
}

// A movie opened with its bar hidden (as the game's movie layer opens
// them) keeps the whole rectangle it is placed at when the layer moves it
// with the bar's state word: the hidden bar takes no rows from it, at the
// window's corner and elsewhere.
TEST_F(ControllerBar, AHiddenBarLeavesTheMovieItsWholeRectangle) {
  for (const CinRect at : {CinRect{0, 0, 160, 100}, CinRect{20, 30, 180, 130}}) {
    SCOPED_TRACE(at.top);
    const CinMovie movie = OpenMovie(TestMovie(10, 160, 100, true), at.left, at.top);
    ASSERT_NE(movie, 0u);
    ASSERT_NE(OpenController(movie, at, 11), 0u);
    CinMCPositionArgs position{controller_, &at, nullptr, StateFlags()};
    EXPECT_EQ(Call(kMCPositionController, &position), 0);
    CinRect placed{};
    CinMovieRectArgs get{movie, &placed};
    libraries_.Core(kCoreGetMovieRect, &get);
    EXPECT_EQ(placed.left, at.left);
    EXPECT_EQ(placed.top, at.top);
    EXPECT_EQ(placed.right, at.right);
    EXPECT_EQ(placed.bottom, at.bottom);
  }
}

std::string Golden(const std::string& name) {
  std::ifstream file(std::string(CINBAR_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(ControllerBar, EachLayoutDrawsItsGoldenPicture) {
  for (const int width : {200, 100, 75, 60, 40, 25}) {
    SCOPED_TRACE(width);
    OpenWithWidth(width);
    const std::string name = "bar_" + std::to_string(width) + ".txt";
    const std::string picture = BarPicture();
    EXPECT_EQ(picture, Golden(name)) << name << " is drawn as\n" << picture;
    CloseController(controller_);
  }
}

TEST_F(ControllerBar, ThePlayButtonPlaysAndStops) {
  OpenWithWidth(200);
  const POINT play = Centre(3);
  ClickAt(play.x, play.y);
  EXPECT_NE(StateFlags() & kMCPlaying, 0u);
  platform::test_hooks::AdvanceClock(200);
  EXPECT_GT(Time(), 0);
  ClickAt(play.x, play.y);
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
}

TEST_F(ControllerBar, StepButtonsStepOnceThenRepeatWhileHeld) {
  OpenWithWidth(200);
  const POINT forward = Centre(6);
  ClickAt(forward.x, forward.y);
  const std::int32_t frame = Time();
  EXPECT_GT(frame, 0);
  PressAt(forward.x, forward.y);
  EXPECT_EQ(Time(), 2 * frame);
  // Held past the key delay (500 ms), it steps again on the timer.
  platform::test_hooks::AdvanceClock(510);
  platform::test_hooks::WaitForDueTimers();
  Pump();
  EXPECT_EQ(Time(), 3 * frame);
  ReleaseAt(forward.x, forward.y);
  const POINT back = Centre(5);
  ClickAt(back.x, back.y);
  EXPECT_EQ(Time(), 2 * frame);
}

TEST_F(ControllerBar, TheSliderFollowsTheDragAndSnapsBackFarAway) {
  OpenWithWidth(200);
  const RECT slider = PartRect(4);
  const int length = (slider.right - slider.left) - 2 * 5 + 1;
  const int middle = slider.top + 9;
  PressAt(slider.left + 5 + length / 2, middle);
  EXPECT_EQ(Time(), cinbar::TimeAtSliderX(5 + length / 2, 5, length, Duration()));
  MoveTo(slider.left + 5 + length / 4, middle);
  EXPECT_EQ(Time(), cinbar::TimeAtSliderX(5 + length / 4, 5, length, Duration()));
  MoveTo(slider.left + 5 + length, middle + 5);
  EXPECT_EQ(Time(), Duration());
  MoveTo(slider.left + 5 + length / 4, middle + 60);  // far below: back to the time at the press
  EXPECT_EQ(Time(), 0);
  MoveTo(slider.left + 5 + length / 4, middle);
  ReleaseAt(slider.left + 5 + length / 4, middle);
  EXPECT_EQ(Time(), cinbar::TimeAtSliderX(5 + length / 4, 5, length, Duration()));
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
}

// Binding a movie shown in another window moves the bar into that window,
// under the movie at the place given, and the bar lives and dies with it.
TEST_F(ControllerBar, BindingAMovieOfAnotherWindowMovesTheBarThere) {
  OpenWithWidth(160);
  HWND other = CreateWindowExA(0, "ControllerTestMovie", "Other", WS_POPUP | WS_VISIBLE, 300, 20, kWindowWidth,
                               kWindowHeight, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  HWND bar = Bar();
  const CinMovie second = OpenMovie(TestMovie(10, 120, 80), 0, 0);
  ASSERT_NE(second, 0u);
  // As the framework's movie items do: bind, then place the movie.
  CinMCBindArgs bind{controller_, second, other, 30, 15};
  EXPECT_EQ(Call(kMCBindMovie, &bind), 0);
  const CinRect movieRect{30, 15, 150, 95};
  CinMCPositionArgs position{controller_, &movieRect, nullptr, 3};
  EXPECT_EQ(Call(kMCPositionController, &position), 0);
  Pump();
  EXPECT_EQ(GetParent(bar), other);
  EXPECT_EQ(GetDlgItem(window_, 0), nullptr);
  CinInstanceArgs plain{controller_};
  EXPECT_EQ(Call(kMCGetAttachedMovie, &plain), static_cast<std::int32_t>(second));
  // Attached: the movie and its bar below it, at (30, 15) of the new window.
  CinRect bounds{};
  CinMCRectArgs boundsArgs{controller_, &bounds};
  Call(kMCGetBoundsRect, &boundsArgs);
  EXPECT_EQ(bounds.left, 30);
  EXPECT_EQ(bounds.top, 15);
  EXPECT_EQ(bounds.right, 30 + 120);
  EXPECT_EQ(bounds.bottom, 15 + 80 + 18);
  RECT placed{};
  GetWindowRect(bar, &placed);
  EXPECT_EQ(placed.left, 300 + 30);
  EXPECT_EQ(placed.top, 20 + 15 + 80);
  // Its pixels are presented in the new window, the old one shows none.
  UpdateWindow(other);
  UpdateWindow(window_);
  Pump();
  const auto light = [](HWND window, int x, int y) {
    platform::test_hooks::PresentedFrame frame;
    if (!platform::test_hooks::LastPresentedFrame(window, &frame)) return false;
    const std::uint32_t pixel = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
    return (pixel & 0xF0F0F0) == 0xC0C0C0;
  };
  EXPECT_TRUE(light(other, 30 + 60, 15 + 80 + 2));  // the slider, above its groove
  EXPECT_FALSE(light(window_, kMovieLeft + 60, kMovieTop + 100 + 2));
  // The old window goes and the bar stays; the new one takes it along.
  DestroyWindow(window_);
  window_ = nullptr;
  EXPECT_TRUE(IsWindow(bar));
  EXPECT_EQ(Call(kMCIsControllerVisible, &plain), 1);
  DestroyWindow(other);
  EXPECT_FALSE(IsWindow(bar));
}

TEST_F(ControllerBar, TheFaderSetsTheVolumeAndFarAwayRestoresIt) {
  OpenWithWidth(200, 0, true);
  Action(mcActionSetVolume, 128);
  const POINT volume = Centre(7);
  PressAt(volume.x, volume.y);
  fader_ = GetCapture();
  ASSERT_NE(fader_, nullptr);
  ASSERT_TRUE(IsWindowVisible(fader_));
  RECT fader{};
  GetWindowRect(fader_, &fader);
  RECT window{};
  GetWindowRect(window_, &window);
  const int x = (fader.left + fader.right) / 2 - window.left;
  const int top = fader.top - window.top + 15;
  MoveTo(x, top - 3);  // above the track: full
  EXPECT_EQ(Volume(), 256);
  MoveTo(x, top + 66 + 3);  // below it: silent
  EXPECT_EQ(Volume(), 0);
  MoveTo(x + 200, top);  // far away: the volume at the press
  EXPECT_EQ(Volume(), 128);
  MoveTo(x, top + 33);
  ReleaseAt(x, top + 33);
  EXPECT_EQ(Volume(), 128);
  EXPECT_FALSE(IsWindowVisible(fader_));
  EXPECT_EQ(GetCapture(), nullptr);
}

// A movie playing with its bar on the scheduler's own time, driven as the
// program drives it: the library's idle events reach the window, which hands
// them to the controller. Run with a desktop (VELMOR_HEADLESS=0 and an X
// display), it shows the bar under the playing movie in a real window.
TEST_F(ControllerBar, AMoviePlaysToItsEndWithItsBarOnTheSchedulersTime) {
  platform::test_hooks::UseRealClock();
  SetWindowPos(window_, nullptr, 40, 40, kWindowWidth, kWindowHeight, SWP_NOZORDER);
  const CinMovie movie = OpenMovie(TestMovie(30, 160, 100, true), kMovieLeft, kMovieTop);
  ASSERT_NE(movie, 0u);
  ASSERT_NE(OpenController(movie, CinRect{kMovieLeft, kMovieTop, kMovieLeft + 160, kMovieTop + 100}), 0u);
  Action(mcActionSetVolume, 192);
  Action(mcActionPlay, static_cast<std::uintptr_t>(0x10000));
  const DWORD start = timeGetTime();
  MSG message;
  while ((StateFlags() & kMCPlaying) != 0 && timeGetTime() - start < 20000) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      CinInstanceArgs idle{controller_};
      Call(kMCRunIdle, &idle);
      Sleep(5);
    }
  }
  EXPECT_EQ(StateFlags() & kMCPlaying, 0u);
  EXPECT_EQ(Time(), Duration());
  EXPECT_GE(timeGetTime() - start + 2, 3000u);  // 30 frames at 10 a second, none skipped ahead
}

TEST(SliderGeometry, TimesAndPlacesNeedNoDivisionByZeroAndNoOverflow) {
  struct Case {
    std::int32_t time, duration;
    int length, thumb;
  };
  const Case thumbs[] = {{0, 0, 100, -1},     {50, 0, 100, -1},    {0, 600, 100, -1},
                         {600, 600, 100, 99}, {300, 600, 101, 49}, {0x7FFFFFF0, 0x7FFFFFFF, 200, 198},
                         {700, 600, 100, 99}};
  for (const Case& c : thumbs) EXPECT_EQ(cinbar::ThumbLeftAt(c.time, c.duration, c.length), c.thumb) << c.time;
  EXPECT_EQ(cinbar::TimeAtSliderX(50, 5, 100, 0), 0);
  EXPECT_EQ(cinbar::TimeAtSliderX(50, 5, 0, 600), 0);
  EXPECT_EQ(cinbar::TimeAtSliderX(-20, 5, 100, 600), 0);
  EXPECT_EQ(cinbar::TimeAtSliderX(500, 5, 100, 600), 600);
  EXPECT_EQ(cinbar::TimeAtSliderX(55, 5, 100, 0x7FFFFFFF), 0x3FFFFFFF);
}

}  // namespace
}  // namespace cinbar_test
