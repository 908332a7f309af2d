// Movie items playing real movies: read from an object stream, their poster
// pictures, their place in the window (moves, moving away and back, the
// window's update region, hit tests), the controls (time, selection, sound,
// rates), their page and visibility; and the movie list's walks (finding,
// muting, the movies' rectangles, windows, the screen's size).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "app/application.h"
#include "bitmap_writer.h"
#include "entity/entity.h"
#include "entity/object_stream.h"
#include "gfx/gfx.h"
#include "items/items_test_support.h"
#include "menus/menu_bar.h"
#include "movie/movie_binding.h"
#include "movies/cinevo.h"
#include "movies/movie_items_test_support.h"
#include "pages/page.h"
#include "platform/byte_fields.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "win/gdi.h"
#include "win/user.h"
#include "window/frame_picture_test_support.h"
#include "window/window.h"

namespace {

namespace hooks = platform::test_hooks;
using framework::test_support::MovieItemsPlayingTest;
using MovieItemControlsTest = MovieItemsPlayingTest;

// The page's place in the picture: left 100, top 50, 200 wide and 100 tall. The tests below put
// their movies 10, 10 into it.
constexpr Rect kPage{100, 50, 300, 150};

// A movie item loaded from the test's movie at a window point, visible.
TCinevo* LoadedItem(TEntity* parent, const std::string& path, Point at) {
  // EXPECT_EQ rather than ASSERT_EQ, because gtest's fatal assertions only work in functions
  // returning void. A failed load is reported and the item is still returned.
  auto* item = new TCinevo(parent);
  item->SetVisible(1);
  item->SetSource(&at, path.c_str(), 0, 0);
  EXPECT_EQ(item->Load(), 1);
  return item;
}

// Whether the window point lies in the window's update region, which counts
// from the picture's top-left corner (the window's port in the middle of
// the screen).
bool InUpdateRegion(TWindow* window, int x, int y) {
  // The region counts from the picture's top-left, so a window point is shifted by the picture's
  // origin before the lookup. An empty region (0) contains nothing.
  const POINT origin = framework::test_support::PictureOrigin();
  const GfxRegion region = window->GetUpdateRegion();
  const Point inPicture{static_cast<std::int16_t>(x - origin.x), static_cast<std::int16_t>(y - origin.y)};
  return region != 0 && rgnContainsPoint(region, inPicture) != 0;
}

// The stream is laid out big-endian as the item reads it: eight 16-bit fields, the percent, the
// end value, two 32-bit flag words, then the path with its terminating zero.
TEST_F(MovieItemControlsTest, AnItemReadFromAnObjectStreamTakesItsPlaceRatePathAndTheMarkedFlags) {
  std::vector<std::uint8_t> bytes;
  const auto put16 = [&](std::uint16_t v) { platform::AppendBigEndianU16(bytes, v); };
  const auto put32 = [&](std::uint32_t v) { platform::AppendBigEndianU32(bytes, v); };
  // The first four are left, top, right and bottom; left 20 and top 30 become the item's x and y.
  for (std::uint16_t field : {20, 30, 52, 54, 0, 0, 0, 100}) put16(field);  // bounds, palette, command, style, depth
  put16(150);                                                               // rate in percent
  put16(7);                                                                 // the end value
  put32(kCinevoLoop | kCinevoSecondOption);                                 // flags
  // Only the bits named in this mask are taken from the flags word: SecondOption is set and
  // Backwards is cleared. Loop lies outside the mask, so it is not taken, and MarkedToPlay is kept
  // from before.
  put32(kCinevoSecondOption | kCinevoBackwards);                            // the bits they set
  for (char c : path_) bytes.push_back(static_cast<std::uint8_t>(c));
  bytes.push_back(0);
  // Pads the record to an even length.
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  ObjectStream stream(bytes);
  stream.GetHeader().id = 12;

  auto* item = new TCinevo(controller_.get());
  item->SetFlags(kCinevoBackwards | kCinevoMarkedToPlay, 0);
  item->ReadFromStream(stream, "movie");
  EXPECT_FALSE(stream.Failed());
  EXPECT_EQ(item->GetX(), 20);
  EXPECT_EQ(item->GetY(), 30);
  EXPECT_EQ(item->GetRatePercent(), 150);
  EXPECT_EQ(item->GetEndValue(), 7);
  EXPECT_EQ(item->GetFlags(), kCinevoSecondOption | kCinevoMarkedToPlay) << "backwards cleared, loop not marked";
  EXPECT_EQ(item->GetSecondOption(), 1);
  EXPECT_EQ(item->GetPath(), path_);
  ASSERT_NE(MovieList(), nullptr);
  // Reading the item enters it in the application's movie list, creating the list.
  EXPECT_EQ(MovieList()->Count(), 1u);
  // It loads what it read, with the bar shown.
  EXPECT_EQ(item->Load(), 1);
  // Direction 1 plays forwards, and a percent of 0 keeps the 150 read from the stream. That gives
  // 1 << 16 | 0x7FFF = 0x17FFF.
  ASSERT_EQ(item->PlayWith(0, 1, 0, 0, 0, -1), 1);
  EXPECT_EQ(item->GetEffectiveRate(), 0x17FFF);
}

// A movie whose user data holds two poster pictures: red for its start,
// green for its end.
class PosterTest : public MovieItemsPlayingTest {
 protected:
  // An 8 by 8 picture of one 16-bit colour, each pixel stored low byte first.
  static std::vector<std::uint8_t> Solid(std::uint16_t colour) {
    bmpw::Image image;
    image.width = 8;
    image.height = 8;
    image.bitsPerPixel = 16;
    for (int i = 0; i < 64; ++i) {
      image.pixels.push_back(static_cast<std::uint8_t>(colour));
      image.pixels.push_back(static_cast<std::uint8_t>(colour >> 8));
    }
    return bmpw::EncodeBitmap(image, bmpw::WriteOptions{}).value();
  }
  void SetUp() override {
    MovieItemsPlayingTest::SetUp();
    if (HasFatalFailure()) return;
    moview::SampleChoices choices;
    // Ten frames make one second at 600 units a second, so 600 is the movie's end.
    choices.frames = 10;
    choices.depth = 24;
    moview::Movie movie = moview::SampleMovie(choices);
    // The items count from 1 in order: the first is the start's poster and the second the end's.
    movie.userData = std::vector<moview::UserDataItem>{{"TBMP", Solid(0x7C00)}, {"TBMP", Solid(0x03E0)}};
    posterPath_ = WriteMovie("poster.mov", movie);
    port_ = gfxCreateMemoryPort(40, 40, 32, nullptr);
    ASSERT_NE(port_, nullptr);
  }
  void TearDown() override {
    if (port_ != nullptr) gfxDisposePort(port_);
    MovieItemsPlayingTest::TearDown();
  }
  // Draws the item into the port, cleared to black first; the pixel at x, y.
  std::uint32_t DrawnAt(TCinevo* item, int x, int y) {
    // Makes the memory port current, fills it black, lets the item draw, reads one 32-bit pixel,
    // then puts the earlier port back.
    gfxLockPort(port_);
    GfxPort* previous = gfxSetPort(port_);
    const Rect all{0, 0, 40, 40};
    GfxColor black;
    black.SetRGB(0);
    gfxFillRect(&all, black, kGfxModeCopy);
    item->Draw(port_, &all);
    GfxBits bits{};
    // A failed lock returns this value masked to 0xA8B8E8, which matches neither black nor the
    // poster colours.
    std::uint32_t pixel = 0xDEADBEEF;
    if (gfxLockBits(&bits) == 0) {
      // With a negative pitch the rows lie bottom-up from the first in memory.
      const auto* top = static_cast<const std::uint8_t*>(bits.pixels) +
                        (bits.pitch < 0 ? static_cast<std::ptrdiff_t>(bits.surfaceBounds.bottom - 1) * -bits.pitch : 0);
      const auto* row = top + static_cast<std::ptrdiff_t>(y) * bits.pitch;
      // Four bytes per pixel in the 32-bit port.
      std::memcpy(&pixel, row + x * 4, 4);
      gfxUnlockBits(&bits);
    }
    gfxSetPort(previous);
    gfxUnlockPort(port_);
    // Keeps the top five bits of each channel, so a 5-bit red reads 0xF80000 however the low bits
    // were filled.
    return pixel & 0xF8F8F8;
  }

  std::string posterPath_;
  GfxPort* port_ = nullptr;
};

TEST_F(PosterTest, ThePosterShowsAtTheMoviesStartAndEndOnly) {
  // The 8 by 8 poster is drawn at the item's 4, 4 and covers 4 to 11, so 6, 6 falls in it and 2, 2
  // does not.
  TCinevo* item = LoadedItem(controller_.get(), posterPath_, Point{4, 4});
  const Rect bounds{0, 0, 40, 40};
  item->SetBounds(&bounds);
  EXPECT_EQ(DrawnAt(item, 6, 6), 0xF80000u) << "the start's picture at the item's place";
  EXPECT_EQ(DrawnAt(item, 2, 2), 0u) << "only there";
  item->SetTime(600);  // its end (one second at 600 a second)
  EXPECT_EQ(DrawnAt(item, 6, 6), 0x00F800u);
  // 300 is neither 0 nor the duration, so no poster is drawn.
  item->SetTime(300);
  EXPECT_EQ(DrawnAt(item, 6, 6), 0u) << "nothing in between";
  item->SetVisible(0);
  item->SetTime(0);
  EXPECT_EQ(DrawnAt(item, 6, 6), 0u) << "nothing for a hidden item";
}

TEST_F(MovieItemControlsTest, MovesKeepTheMoviesRectangleInTheWindowsUpdateRegion) {
  TWindow* window = application_->GetMainWindow();
  // Empties the update region, so the checks below see only what the item adds.
  window->ValidateRegion(0);
  TCinevo* item = LoadedItem(controller_.get(), path_, Point{20, 20});
  EXPECT_TRUE(item->IsShown());
  EXPECT_TRUE(item->IsInRegion());
  EXPECT_TRUE(InUpdateRegion(window, 30, 30));
  EXPECT_EQ(item->GetMovieRect().left, 20);
  EXPECT_EQ(item->GetMovieRect().right, 52);  // 32 wide

  item->MoveTo(100, 60);
  EXPECT_EQ(item->GetMovieRect().left, 100);
  EXPECT_EQ(item->GetMovieRect().top, 60);
  // Moving takes the old rectangle out of the region before the new one goes in.
  EXPECT_FALSE(InUpdateRegion(window, 30, 30));
  EXPECT_TRUE(InUpdateRegion(window, 110, 70));
  // Relative to 100, 60: x 50 and y 70.
  item->Move(-50, 10);
  EXPECT_EQ(item->GetMovieRect().left, 50);
  EXPECT_EQ(item->GetMovieRect().top, 70);

  // Away and back: while away it does not move, and nothing of it stays in
  // the region.
  item->HideMovie();
  EXPECT_FALSE(item->IsShown());
  EXPECT_FALSE(item->IsInRegion());
  EXPECT_FALSE(InUpdateRegion(window, 60, 80));
  // A move while away is ignored, so x keeps its added kCinevoAway.
  item->Move(5, 5);
  EXPECT_EQ(item->GetX(), 50 + kCinevoAway);
  item->ShowMovie();
  EXPECT_TRUE(item->IsShown());
  // ShowMovie takes kCinevoAway off again, bringing x back to 50.
  EXPECT_EQ(item->GetX(), 50);
  EXPECT_EQ(item->GetMovieRect().left, 50);

  // The item hides and shows its movie with itself.
  item->SetVisible(0);
  EXPECT_FALSE(item->IsShown());
  item->SetVisible(1);
  EXPECT_TRUE(item->IsShown());
  delete item;
  EXPECT_FALSE(InUpdateRegion(window, 60, 80)) << "a deleted item takes its rectangle out";
}

// The frame window covers screens of other sizes with the picture in its
// middle; the menu bar, when it shows, is a window of its own over the band
// above the picture. A movie item on a page of the picture shows over its
// place there, and that place, no other, waits in the window's update
// region; playing while the bar shows moves neither the picture nor the
// movie.
struct MovieItemScreen {
  const char* what;
  int width, height;
};

// Gives gtest the case's name for its output.
void PrintTo(const MovieItemScreen& c, std::ostream* out) { *out << c.what; }

class MovieItemOnScreenTest : public MovieItemsPlayingTest, public ::testing::WithParamInterface<MovieItemScreen> {
 protected:
  void SetUp() override {
    // The display mode is set before the fixture's own SetUp, so the application starts on that
    // screen size; TearDown puts back 640 by 480.
    ASSERT_TRUE(hooks::SetDisplayMode(GetParam().width, GetParam().height, 16));
    MovieItemsPlayingTest::SetUp();
  }
  void TearDown() override {
    MovieItemsPlayingTest::TearDown();
    hooks::SetDisplayMode(640, 480, 16);
    hooks::ClearDisplayModeChanges();
  }
};

TEST_P(MovieItemOnScreenTest, TheMovieShowsAndWaitsForRedrawOverItsPlaceInThePictureWithTheMenuBarShownOrNot) {
  constexpr std::uint32_t kGround = 0x00FF00;
  TWindow* window = application_->GetMainWindow();
  // 0 means the menu bar was made.
  ASSERT_EQ(application_->CreateMenuBarFromLibrary("TESTMENUS.DLL", 1000), 0);
  TMenuBar* menuBar = application_->GetMenuBar();
  TPage* page = controller_->MakePage(&kPage, window, 0);
  ASSERT_NE(page, nullptr);
  // A solid green item over the whole 200 by 100 page, so any pixel the movie does not cover reads
  // kGround.
  auto* ground = new framework::test_support::SolidItem(page, 1, Rect{0, 0, 200, 100}, kGround, 100);
  ground->SetPage(page, 1);
  // The movie at (10, 10) of the page, 32 x 24: its place in the picture.
  const Point at{10, 10};
  // In picture coordinates: 110, 60 to 142, 84.
  const Rect place{kPage.left + 10, kPage.top + 10, kPage.left + 42, kPage.top + 34};
  const auto waiting = [&](int x, int y) {
    const Point point{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    return rgnContainsPoint(window->GetUpdateRegion(), point) != 0;
  };
  struct Bar {
    const char* what;
    bool atLoad;
    bool atPlay;
  };
  // All four combinations of the bar shown or hidden at load and at play.
  for (const Bar& bar : {Bar{"the menu bar hidden", false, false}, Bar{"the menu bar shown", true, true},
                         Bar{"the menu bar shown after the movie loaded", false, true},
                         Bar{"the menu bar hidden after the movie loaded", true, false}}) {
    SCOPED_TRACE(bar.what);
    // Each round starts with the bar hidden and the window redrawn, with only ground under the
    // movie's place.
    menuBar->ShowPopup(0);
    window->InvalidateRect(nullptr, 2);
    Drain();
    ASSERT_EQ(Shown(place.left, place.bottom - 1), kGround);

    menuBar->ShowPopup(bar.atLoad ? 1 : 0);
    auto* item = new TCinevo(controller_.get());
    item->SetVisible(1);
    item->SetSource(&at, path_.c_str(), 0, 0);
    item->SetPage(page, 1);
    ASSERT_TRUE(item->IsShown());
    menuBar->ShowPopup(bar.atPlay ? 1 : 0);
    ASSERT_EQ(menuBar->IsShown() != 0, bar.atPlay);
    ASSERT_EQ(item->Play(0, 0), 1);
    Drain();
    // The movie's rectangle is in frame-window coordinates, so the picture point is turned into a
    // frame point before comparing.
    const POINT corner = framework::test_support::OnFrame(place.left, place.top);
    EXPECT_EQ(item->GetMovieRect().left, corner.x);
    EXPECT_EQ(item->GetMovieRect().top, corner.y);
    for (const Point& inside : {Point{place.left, place.top}, Point{static_cast<std::int16_t>(place.right - 1),
                                                                    static_cast<std::int16_t>(place.bottom - 1)}}) {
      EXPECT_NE(Shown(inside.x, inside.y), kGround) << "the movie's corner " << inside.x << "," << inside.y;
    }
    // One pixel outside each edge still shows the ground.
    EXPECT_EQ(Shown(place.left, place.top - 1), kGround) << "above the movie";
    EXPECT_EQ(Shown(place.left, place.bottom), kGround) << "below the movie";

    // Its place, and only that, comes out of the area waiting to be drawn
    // and goes back into it.
    window->InvalidateRect(nullptr, 1);
    item->HideMovieNow();
    EXPECT_FALSE(waiting(place.left, place.top));
    EXPECT_FALSE(waiting(place.right - 1, place.bottom - 1));
    EXPECT_TRUE(waiting(place.left, place.top - 1));
    EXPECT_TRUE(waiting(place.left, place.bottom));
    // Empties the region, so after ShowMovieNow its bounds are the movie's place exactly.
    window->ValidateRegion(0);
    item->ShowMovieNow();
    Rect marked{};
    ASSERT_EQ(rgnGetBounds(window->GetUpdateRegion(), &marked), 0);
    EXPECT_EQ(marked.left, place.left);
    EXPECT_EQ(marked.top, place.top);
    EXPECT_EQ(marked.right, place.right);
    EXPECT_EQ(marked.bottom, place.bottom);
    // Stop puts the system palette back before the item is deleted.
    item->Stop();
    delete item;
  }
}

// Two screen sizes, each case named by its what.
INSTANTIATE_TEST_SUITE_P(Screens, MovieItemOnScreenTest,
                         ::testing::Values(MovieItemScreen{"Screen640x480", 640, 480},
                                           MovieItemScreen{"Screen1024x768", 1024, 768}),
                         [](const ::testing::TestParamInfo<MovieItemScreen>& info) {
                           return std::string(info.param.what);
                         });

TEST_F(MovieItemControlsTest, HitTestsAndTheListFindTheMovieUnderAPoint) {
  TCinevo* item = LoadedItem(controller_.get(), path_, Point{20, 20});
  // The movie is 32 by 24 at 20, 20, so it covers x 20 to 51: 30, 30 lies in it and 60, 30 does
  // not.
  const Point inside{30, 30};
  const Point outside{60, 30};
  EXPECT_TRUE(item->ContainsPoint(inside));
  EXPECT_FALSE(item->ContainsPoint(outside));
  EXPECT_EQ(item->HitTest(&inside), item);
  EXPECT_EQ(item->HitTest(&outside), nullptr);
  EXPECT_EQ(MovieList()->FindAt(inside), item);
  EXPECT_EQ(MovieList()->FindAt(outside), nullptr);
  // With the flag set, HitTest answers null even though ContainsPoint still holds.
  item->ChangeFlags(kEntityNotClickable, 0);
  EXPECT_EQ(item->HitTest(&inside), nullptr) << "an item that takes no clicks";
}

TEST_F(MovieItemControlsTest, TimeSelectionSoundAndRatesGoThroughTheController) {
  TCinevo* item = LoadedItem(controller_.get(), path_, Point{20, 20});
  item->SetTime(900);  // 1.5 s
  EXPECT_EQ(item->GetControllerTime(), 900);
  // Read back through the movie, the selection is a start of 600 and a duration of 1500 - 600 =
  // 900.
  item->SetSelection(600, 1500);
  std::int32_t start = 0;
  std::int32_t duration = 0;
  CinMovieRangeArgs selection{item->GetMovie(), &start, &duration};
  MovieCoreCall(kCoreGetMovieSelection, &selection);
  EXPECT_EQ(start, 600);
  EXPECT_EQ(duration, 900);

  // Reads the volume straight from the controller, not through the item.
  const auto volume = [&] {
    std::int16_t v = 0;
    CinMCActionArgs get{item->GetController(), mcActionGetVolume, reinterpret_cast<std::uintptr_t>(&v)};
    MovieControllerCall(kMCPerformAction, &get);
    return v;
  };
  const std::int16_t loud = volume();
  ASSERT_GT(loud, 0);
  item->SetSoundOn(false);
  // A negative volume is the mute with its magnitude kept.
  EXPECT_EQ(volume(), -loud);
  item->SetSoundOn(false);
  EXPECT_EQ(volume(), -loud) << "muted once";
  item->SetSoundOn(true);
  EXPECT_EQ(volume(), loud);

  // SetRateFloat applies only with a controller; the movie plays so the rate can be applied at
  // once.
  ASSERT_EQ(item->Play(0, 0), 1);
  item->SetRateFloat(1.5f, 1);
  EXPECT_EQ(item->GetEffectiveRate(), 0x17FFF);
  // 1.5 stores its whole part, 1, as the percent, while the applied rate is 0x17FFF.
  EXPECT_EQ(item->GetRatePercent(), 1) << "the whole part";
  item->SetRateFloat(-2.0f, 1);
  EXPECT_EQ(item->GetEffectiveRate(), -0x20000);
  item->SetReverse(-1);
  EXPECT_NE(item->GetFlags() & kCinevoBackwards, 0u);
  item->SetReverse(1);
  EXPECT_EQ(item->GetFlags() & kCinevoBackwards, 0u);
  item->Stop();
}

TEST_F(MovieItemControlsTest, PuttingAnItemOnAPageLoadsItAndTakingItOffPausesIt) {
  TPage* page = controller_->MakePage(&kPage, application_->GetMainWindow(), 0);
  ASSERT_NE(page, nullptr);
  auto* item = new TCinevo(controller_.get());
  const Point at{10, 10};
  item->SetSource(&at, path_.c_str(), 0, 0);
  // Putting the item on a page loads it.
  item->SetPage(page, 1);
  ASSERT_TRUE(item->IsLoaded());
  EXPECT_EQ(item->GetState(), kCinevoLoaded);
  // The movie lies at the item's place in the page, in the frame window's
  // coordinates (the picture in the middle of the screen).
  const POINT onFrame = framework::test_support::OnFrame(kPage.left + 10, kPage.top + 10);
  EXPECT_EQ(item->GetMovieRect().left, onFrame.x);
  EXPECT_EQ(item->GetMovieRect().top, onFrame.y);
  ASSERT_EQ(item->Play(0, 0), 1);
  // Taking it off the page pauses the playing movie.
  item->SetPage(nullptr, 1);
  EXPECT_EQ(item->GetState(), kCinevoPaused);
}

TEST_F(MovieItemControlsTest, TheListMutesFindsRectanglesNotifiesAndDeletesByWindow) {
  moview::SampleChoices choices;
  choices.frames = 30;
  choices.depth = 24;
  // A sound rate gives this movie a sound track; the other movie has none.
  choices.soundRate = 11025;
  const std::string sounding = WriteMovie("sounding.mov", moview::SampleMovie(choices));
  TCinevo* loud = LoadedItem(controller_.get(), sounding, Point{20, 20});
  TCinevo* quiet = LoadedItem(controller_.get(), path_, Point{100, 20});
  const auto volume = [](TCinevo* item) {
    std::int16_t v = 0;
    CinMCActionArgs get{item->GetController(), mcActionGetVolume, reinterpret_cast<std::uintptr_t>(&v)};
    MovieControllerCall(kMCPerformAction, &get);
    return v;
  };
  ASSERT_EQ(loud->Play(0, 0), 1);
  ASSERT_EQ(quiet->Play(0, 0), 1);
  const std::int16_t before = volume(loud);
  MovieList()->MuteAll();
  EXPECT_EQ(volume(loud), 0);
  EXPECT_EQ(volume(quiet), before) << "a movie without sound is left alone";
  MovieList()->UnmuteAll();
  EXPECT_EQ(volume(loud), 256) << "its preferred volume";

  GfxRegion region = rgnNew();
  // Each rectangle is shifted by 5, 5: the first becomes x 25 to 56, so 26 lies in it and 21 does
  // not. The second starts at x 105.
  MovieList()->AddMovieRects(region, Point{5, 5});
  EXPECT_NE(rgnContainsPoint(region, Point{26, 26}), 0u);
  EXPECT_NE(rgnContainsPoint(region, Point{106, 26}), 0u);
  EXPECT_EQ(rgnContainsPoint(region, Point{21, 21}), 0u) << "moved by the port's origin";
  rgnDispose(region);
  MovieList()->UpdateAll();

  // Notified: the shown items of that window whose first option is 0.
  struct Listening : TCinevo {
    using TCinevo::TCinevo;
    void Notify(std::int32_t value) override { heard.push_back(value); }
    std::vector<std::int32_t> heard;
  };
  auto* listening = new Listening(controller_.get());
  listening->SetVisible(1);
  const Point at{200, 20};
  listening->SetSource(&at, path_.c_str(), 0, 0);
  ASSERT_EQ(listening->Load(), 1);
  MovieList()->NotifyWindow(frame_, 9);
  // A null window matches none of the items, so only the 9 sent to frame_ is heard.
  MovieList()->NotifyWindow(nullptr, 10);
  EXPECT_EQ(listening->heard, std::vector<std::int32_t>{9});

  // DeleteForWindow removes the shown items of frame_: loud (stopped but shown) and listening.
  // quiet, hidden, is the only one left.
  loud->Stop();
  quiet->HideMovieNow();
  MovieList()->DeleteForWindow(frame_);
  EXPECT_EQ(MovieList()->Count(), 1u) << "the hidden one stays";
  EXPECT_EQ(MovieList()->FindAt(Point{110, 30}), quiet);
}

TEST_F(MovieItemControlsTest, AnItemThatCannotLoadIsNotKept) {
  // The list does not exist until something asks for it.
  EXPECT_EQ(MovieList(), nullptr);
  const Point at{0, 0};
  // A file that cannot load gives null, and the deleted item leaves the list empty.
  EXPECT_EQ(EnsureMovieList()->CreateAndLoadMovie(controller_.get(), &at, folder_.Host("none.mov").c_str(), 0, 0),
            nullptr);
  EXPECT_EQ(MovieList()->Count(), 0u);
  TCinevo* made = MovieList()->CreateAndLoadMovie(controller_.get(), &at, path_.c_str(), 0, 0);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsLoaded());
  EXPECT_EQ(MovieList()->Count(), 1u);
}

TEST_F(MovieItemControlsTest, AChangedScreenSizeAsksThePlayerOnceAndTheRightSizeClearsTheAsking) {
  TCinevoList* list = EnsureMovieList();
  HDC screen = GetDC(nullptr);
  // The depth is kept, so only the size differs from the one recorded.
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  const int width = list->GetScreenWidth();
  const int height = list->GetScreenHeight();
  // A size other than the recorded one: 1024 by 768 when the width is 800, else 800 by 600.
  const int otherWidth = width == 800 ? 1024 : 800;
  const int otherHeight = width == 800 ? 768 : 600;
  hooks::ClearMessageBoxesShown();
  ASSERT_TRUE(hooks::SetDisplayMode(otherWidth, otherHeight, depth));
  TMessage activation;
  activation.code = kEventActivate;
  // The activation goes to CheckResolution, which finds the changed size, shows one message box
  // and sets the prompt.
  EXPECT_EQ(list->HandleMessage(&activation), 0) << "taken: the program waits";
  EXPECT_TRUE(list->IsPromptShown());
  // With the prompt already shown, the activation is not taken and no second box appears.
  EXPECT_EQ(list->HandleMessage(&activation), 1) << "not asked twice";
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_EQ(hooks::MessageBoxesShown()[0].text, "Please change your display resolution to its original settings.");

  // Clears the application's display prompt before the recorded size is put back.
  application_->SetDisplayPrompt(0);
  ASSERT_TRUE(hooks::SetDisplayMode(width, height, depth));
  // With the recorded size back, the activation is not taken, the prompt is cleared and no new box
  // is shown.
  EXPECT_EQ(list->HandleMessage(&activation), 1);
  EXPECT_FALSE(list->IsPromptShown());
  EXPECT_EQ(hooks::MessageBoxesShown().size(), 1u);
}

}  // namespace
