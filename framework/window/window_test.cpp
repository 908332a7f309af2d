// Pages on the frame window, drawn headless and read back from the frame
// the desktop was shown.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_window_test_support.h"
#include "gfx/gfx.h"
#include "items/items_test_support.h"
#include "lists/lists.h"
#include "platform/testing/clock.h"
#include "platform/testing/desktop.h"
#include "platform/testing/display.h"
#include "testing/handlers_test_support.h"
#include "file/file.h"
#include "platform/testing/files.h"
#include "platform/testing/temp_folder.h"
#include "support/debug_log.h"
#include "support/palette_utils.h"
#include "window/window.h"

namespace {

using framework::test_support::MakePage;
using framework::test_support::SolidItem;
namespace hooks = platform::test_hooks;

// Colours are written as 0xRRGGBB, the form Shown returns; 0 is black, which is what the window
// shows outside the page.
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

class WindowTest : public framework::test_support::FrameWindowTest {
 protected:
  // The page sits at 100,50-300,150 in window coordinates and its items in page coordinates. The
  // last SolidItem argument is a depth, smaller in front, so blue (50) covers red (100) and both
  // cover the background (1000).
  void SetUp() override {
    FrameWindowTest::SetUp();
    window_ = application_->GetMainWindow();
    // A page in the middle of the window with a green background, a red
    // item and a blue one in front of it.
    page_ = MakePage(window_, Rect{100, 50, 300, 150});
    ASSERT_NE(page_, nullptr);
    background_ = new SolidItem(page_, 1, Rect{0, 0, 200, 100}, kGreen, 1000);
    red_ = new SolidItem(page_, 2, Rect{10, 10, 60, 60}, kRed, 100);
    blue_ = new SolidItem(page_, 3, Rect{40, 40, 90, 90}, kBlue, 50);
    // Items reach the page's visible list only through SetPage.
    for (TWindowItem* item : {background_, red_, blue_}) item->SetPage(page_, 1);
  }

  void DrawEverything(std::int16_t mode) {
    // A null rect invalidates the whole window, and Drain runs what that queued.
    window_->InvalidateRect(nullptr, mode);
    Drain();
  }

  TWindow* window_ = nullptr;
  TPage* page_ = nullptr;
  SolidItem* background_ = nullptr;
  SolidItem* red_ = nullptr;
  SolidItem* blue_ = nullptr;
};

TEST_F(WindowTest, PagesAndTheirItemsReachTheScreenInDepthOrder) {
  DrawEverything(2);
  struct Probe {
    int x, y;
    std::uint32_t rgb;
  };
  // Red lands at 110,60-160,110 and blue at 140,90-190,140 in window coordinates. Right and bottom
  // edges are exclusive, so 139,89 is red's last pixel before blue, 189,139 is blue's last and
  // 190,140 is green again; 159,109 lies in both and shows blue.
  const Probe probes[] = {
      {99, 49, 0},         {100, 50, kGreen},  {299, 149, kGreen}, {300, 150, 0},     // the page's edges
      {110, 60, kRed},     {139, 89, kRed},    {159, 109, kBlue},  {140, 90, kBlue},  // the blue item in front
      {189, 139, kBlue},   {190, 140, kGreen}, {160, 60, kGreen},  {0, 0, 0},         // around them
      {607, 435, 0},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(Shown(probe.x, probe.y), probe.rgb) << probe.x << "," << probe.y;
  }
}

TEST_F(WindowTest, ModeOneWaitsForTheIdlePassAndModeTwoDrawsAtOnce) {
  DrawEverything(2);
  ASSERT_EQ(Shown(150, 100), kBlue);
  // Hidden with mode 1, blue only marks the window dirty until the application's idle pass draws.
  // After that, red shows where the two overlapped.
  blue_->Show(0, 1, 0);
  Drain();
  EXPECT_TRUE(window_->IsDirty());
  EXPECT_EQ(Shown(150, 100), kBlue);  // nothing drawn yet
  application_->Idle();
  Drain();
  EXPECT_FALSE(window_->IsDirty());
  EXPECT_EQ(Shown(150, 100), kRed);
  EXPECT_EQ(Shown(189, 139), kGreen);

  // Shown with mode 2, blue is drawn at once.
  blue_->Show(1, 2, 0);
  Drain();
  EXPECT_EQ(Shown(150, 100), kBlue);
  // Only what was invalidated is drawn again.
  const int redDraws = red_->draws;
  // Moved to page 120,20, blue covers window 220,70-270,120. Of red, only the part its old place
  // covered needs drawing, and it is drawn once.
  blue_->MoveTo(120, 20, 0, 2);
  Drain();
  EXPECT_EQ(Shown(150, 100), kRed);
  EXPECT_EQ(Shown(225, 75), kBlue);
  EXPECT_EQ(red_->draws, redDraws + 1);  // the blue item's old place covered part of it
}

TEST_F(WindowTest, AClickReachesTheFrontItemUnderThePointerWhichTellsItsParentAfterQueuedInput) {
  std::vector<std::string> log;
  framework::test_support::RecordingEntity parent("P", &log);
  gApplication->AttachEntity(&parent);
  // Each item is detached from its page while it is moved under the recording parent, so its
  // messages reach the log.
  red_->SetPage(nullptr, 1);
  parent.AttachEntity(red_);
  red_->SetPage(page_, 1);
  blue_->SetPage(nullptr, 1);
  parent.AttachEntity(blue_);
  blue_->SetPage(page_, 1);

  // Window 150,100 is page 50,50, inside both items, and blue is in front.
  const POINT at = framework::test_support::OnFrame(150, 100);
  hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, at.x, at.y);
  MSG waiting{};
  while (PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) application_->PumpMessage();
  // This input-priority message is posted after the click yet logged first, because the item's
  // message to its parent carries item priority.
  ASSERT_EQ(gMessageQueue->Post(nullptr, &parent, 999, 0, 0, Point{0, 0}, 0, 0, kPriorityInput, 0, 0, 0), 0);
  gMessageQueue->DispatchAll();
  ASSERT_EQ(log, (std::vector<std::string>{"P:999", "P:158"}));
  EXPECT_EQ(parent.last().sender, blue_);
  EXPECT_EQ(parent.last().shortParameter, 3);
  EXPECT_EQ(parent.last().priority, kPriorityItem);
  EXPECT_EQ(parent.last().point.x, 50);  // in the page's coordinates
  EXPECT_EQ(parent.last().point.y, 50);
  EXPECT_EQ(window_->GetPressedItem(), blue_);

  // Not clickable, the blue item lets the click through to the red one.
  log.clear();
  blue_->ChangeFlags(kEntityNotClickable, 0);
  // The button is released and that traffic cleared before the next press is checked.
  hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, false, at.x, at.y);
  Drain();
  log.clear();
  hooks::AdvanceClock(GetDoubleClickTime() + 1);  // a new click, not a double click
  hooks::ScriptMouseButton(frame_, hooks::ScriptedButton::kLeft, true, at.x, at.y);
  Drain();
  EXPECT_EQ(log, (std::vector<std::string>{"P:158"}));
  EXPECT_EQ(parent.last().sender, red_);
  delete red_;
  delete blue_;
  EXPECT_EQ(window_->GetPressedItem(), nullptr);  // a deleted item is forgotten
  red_ = blue_ = nullptr;
}

TEST_F(WindowTest, DrawingInStripsCoversEveryColumn) {
  DrawEverything(2);
  // The colour alternates between runs, so every checked column must have been drawn again. Row
  // 200 lies below the page, and 608 columns in 607 steps leave a last strip of two columns.
  for (const std::int16_t steps : {1, 4, 10, 607}) {
    SCOPED_TRACE(steps);
    const std::uint32_t rgb = steps % 2 == 0 ? kWhite : kRed;
    const GfxColor colour = framework::test_support::Colour(rgb);
    // Kind 2 with a null port fills the window port.
    ASSERT_EQ(window_->DrawInSteps(2, steps, &colour, nullptr), 0);
    Drain();
    for (const int x : {0, 1, 7, 8, 300, 599, 600, 606, 607}) EXPECT_EQ(Shown(x, 200), rgb) << x;
  }
  const GfxColor colour = framework::test_support::Colour(kWhite);
  // A step count of 0, kind 2 without a colour and kind 3 without a port are all refused.
  EXPECT_EQ(window_->DrawInSteps(2, 0, &colour, nullptr), 1);
  EXPECT_EQ(window_->DrawInSteps(2, 4, nullptr, nullptr), 1);
  EXPECT_EQ(window_->DrawInSteps(3, 4, nullptr, nullptr), 1);

  // Copying a page-sized port in strips puts its picture on the window.
  EXPECT_EQ(window_->DrawInSteps(3, 4, nullptr, page_->GetPort()), 0);
}

// A page whose port is made but whose making then fails.
class FailingPage : public TPage {
 public:
  using TPage::TPage;
  // The port is made through TPage, then failure is reported with the port kept, so the test can
  // see one existed.
  std::int16_t CreatePort(std::int16_t height, std::int16_t width, std::int16_t depth) override {
    TPage::CreatePort(height, width, depth);
    made = GetPort();
    return 1;
  }
  GfxPort* made = nullptr;
};

TEST_F(WindowTest, AFailedPageLeavesNoPortCurrentAndADeletedPageIsNeverTheCurrentPort) {
  GfxPort* before = gfxGetPort();
  auto failing = std::make_unique<FailingPage>(window_, nullptr);
  const Rect rect{0, 0, 50, 50};
  // The port made during the failed Init must not be left current.
  EXPECT_EQ(failing->Init(window_, &rect, 0), 1);
  EXPECT_EQ(gfxGetPort(), before);
  EXPECT_NE(failing->made, nullptr);
  failing.reset();

  TPage* page = MakePage(window_, Rect{0, 0, 40, 40});
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(gfxGetPort(), before);  // making a page leaves the current port as it was
  GfxPort* port = page->GetPort();
  // The page's port is made current and stays so when the page is deleted; deleting the page must
  // leave some other port current.
  ASSERT_EQ(gfxLockPort(port), 0);
  gfxSetPort(port);
  gfxUnlockPort(port);
  delete page;
  EXPECT_NE(gfxGetPort(), port);
}

TEST_F(WindowTest, PagesAreListedByDepthWithTheNewestInFrontAndAPlainPageListsNoPages) {
  TList* list = page_->GetVisibleList();
  ASSERT_EQ(list->Count(), 3u);
  // Index 0 is the front of the list, because blue has the smallest depth.
  EXPECT_EQ(ListPointer<TWindowItem>(list->GetAt(0)), blue_);
  SolidItem* another = new SolidItem(page_, 4, Rect{0, 0, 5, 5}, kWhite, 100);
  another->SetPage(page_, 1);
  EXPECT_EQ(ListPointer<TWindowItem>(list->GetAt(1)), another);  // before the older depth-100 item
  EXPECT_EQ(ListPointer<TWindowItem>(list->GetAt(2)), red_);

  // Setting the depth it has changes nothing; another depth re-sorts.
  window_->SetDirty(0);
  // Setting the same depth leaves the window clean. A new depth re-sorts the list and marks the
  // window dirty, and RestoreDepth goes back to 100.
  red_->SetDepth(100, 1, 0);
  EXPECT_FALSE(window_->IsDirty());
  EXPECT_EQ(ListPointer<TWindowItem>(list->GetAt(2)), red_);
  red_->SetDepth(10, 1, 0);
  EXPECT_TRUE(window_->IsDirty());
  EXPECT_EQ(ListPointer<TWindowItem>(list->GetAt(0)), red_);
  red_->RestoreDepth(1, 0);
  EXPECT_EQ(red_->GetDepth(), 100);

  // A page made on the page is not listed among its items, so the count is the three items plus
  // another.
  auto* inner = new TPage(page_, nullptr);
  const Rect rect{0, 0, 10, 10};
  ASSERT_EQ(inner->Init(page_, &rect, 0), 0);
  EXPECT_EQ(list->IndexOf(ListItemOf(static_cast<TWindowItem*>(inner))), -1);
  EXPECT_EQ(list->Count(), 4u);
  delete inner;
  delete another;
  EXPECT_EQ(list->Count(), 3u);
}

TEST_F(WindowTest, FadeStepsTheWindowPaletteToTheTarget) {
  GfxPalette* palette = window_->GetPalette();
  ASSERT_NE(palette, nullptr);
  std::array<PaletteEntry, 256> target{};
  for (auto& entry : target) entry.Set(200, 100, 40, 0);
  // Entries 10 to 245 (236 of them) are faded in 5 steps, and the first, a middle and the last are
  // checked.
  ASSERT_EQ(window_->Fade(target.data(), 10, 236, 5), 0);
  std::array<PaletteEntry, 256> now{};
  ASSERT_EQ(gfxGetPaletteEntries(palette, 0, 256, now.data()), 0);
  for (int i : {10, 100, 245}) {
    EXPECT_EQ(now[i].red, 200) << i;
    EXPECT_EQ(now[i].green, 100) << i;
    EXPECT_EQ(now[i].blue, 40) << i;
  }
}

TEST_F(WindowTest, PaletteTransitionStepsRunFromTheSourceToExactlyTheTarget) {
  std::array<PaletteEntry, 256> from{};
  std::array<PaletteEntry, 256> to{};
  from[10].Set(0, 200, 100, 0);
  to[10].Set(200, 0, 101, 0);
  // t = 0, 64, 128, 192 and 256 of 256 over five steps.
  const std::uint8_t reds[] = {0, 50, 100, 150, 200};
  const std::uint8_t greens[] = {200, 150, 100, 50, 0};
  // Blue moves by 1 over the fade: 100 + 1 * 192 / 256 is still 100, so only t = 256 gives 101.
  // Red at t = 64 is 200 * 64 / 256 = 50.
  const std::uint8_t blues[] = {100, 100, 100, 100, 101};
  GfxPalette* palette = window_->GetPalette();
  for (int step = 0; step < 5; ++step) {
    ASSERT_EQ(PaletteTransition(from.data(), to.data(), palette, 10, 1, step, 5), 0);
    PaletteEntry entry{};
    ASSERT_EQ(gfxGetPaletteEntries(palette, 10, 1, &entry), 0);
    EXPECT_EQ(entry.red, reds[step]) << step;
    EXPECT_EQ(entry.green, greens[step]) << step;
    EXPECT_EQ(entry.blue, blues[step]) << step;
  }
  // One step goes straight to the target.
  ASSERT_EQ(PaletteTransition(from.data(), to.data(), palette, 10, 1, 0, 1), 0);
  PaletteEntry entry{};
  ASSERT_EQ(gfxGetPaletteEntries(palette, 10, 1, &entry), 0);
  EXPECT_EQ(entry.red, 200);

  // A palette made with fill has the colour in its own entries only.
  GfxPalette* filled = CreatePalette(1, 2, 3, 1);
  ASSERT_NE(filled, nullptr);
  std::array<PaletteEntry, 256> entries{};
  ASSERT_EQ(gfxGetPaletteEntries(filled, 0, 256, entries.data()), 0);
  EXPECT_EQ(entries[10].red, 1);
  EXPECT_EQ(entries[245].blue, 3);
  EXPECT_EQ(gfxDisposePalette(filled), 0);
}

TEST_F(WindowTest, ADisplayDepthChangedMeanwhileIsPromptedAtEachActivationUntilItIsPutBack) {
  hooks::ClearMessageBoxesShown();
  // These lambdas make the frame lose and regain focus, draining the messages each time.
  auto switchAway = [&] {
    hooks::ScriptFocus(frame_, false);
    Drain();
  };
  auto comeBack = [&] {
    hooks::ScriptFocus(frame_, true);
    Drain();
  };
  switchAway();
  // The display goes to 8 bits while the program is away.
  ASSERT_TRUE(hooks::SetDisplayMode(640, 480, 8));
  comeBack();
  ASSERT_EQ(hooks::MessageBoxesShown().size(), 1u);
  EXPECT_NE(hooks::MessageBoxesShown()[0].text.find("color depth"), std::string::npos);
  // The program stays suspended until the depth is put back: the game's
  // tick waits with its sound.
  EXPECT_EQ(application_->IsSuspended(), 1);
  EXPECT_TRUE(gTimer->IsPaused());
  EXPECT_EQ(application_->GetDisplayPrompt(), 1);

  // Each activation with the depth still changed asks again and keeps the timer paused.
  switchAway();
  comeBack();
  EXPECT_EQ(hooks::MessageBoxesShown().size(), 2u);
  EXPECT_TRUE(gTimer->IsPaused());

  switchAway();
  // Back at 16 bits, no box is shown, the prompt is cleared and the program runs again.
  ASSERT_TRUE(hooks::SetDisplayMode(640, 480, 16));
  comeBack();
  EXPECT_EQ(hooks::MessageBoxesShown().size(), 2u);
  EXPECT_EQ(application_->GetDisplayPrompt(), 0);
  EXPECT_EQ(application_->IsSuspended(), 0);
  EXPECT_FALSE(gTimer->IsPaused());
  hooks::ClearMessageBoxesShown();
}

TEST_F(WindowTest, SystemColoursAreSetOnceWithThePaletteUseOptionAndComeBackAsTheyWere) {
  // The option lets the program have the desktop's entries, as making the
  // window with it would.
  const std::uint16_t reserved = gfxSetReservedColors(1);
  const std::uint16_t noStatic = gfxSetPaletteUse(1);
  GfxPalette* palette = window_->GetPalette();
  ASSERT_NE(palette, nullptr);
  std::array<PaletteEntry, 256> original{};
  // Entry i has red i and green 255 - i, so every entry differs from the 5,5,5 set below.
  for (std::size_t i = 0; i < original.size(); ++i) {
    original[i].Set(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0);
  }
  ASSERT_EQ(gfxSetPaletteEntries(palette, 0, 256, original.data()), 0);
  auto entries = [&] {
    std::array<PaletteEntry, 256> now{};
    EXPECT_EQ(gfxGetPaletteEntries(palette, 0, 256, now.data()), 0);
    return now;
  };
  const StartupOptions saved = GetStartupOptions();
  // Without the option nothing changes.
  window_->SetSystemColors();
  EXPECT_EQ(entries()[1].red, 1);

  // The second argument turns the palette-use option on, matching the order the options are put
  // back in below.
  SetStartupOptions(0, 1, 0, 1, 1, 0);
  window_->SetSystemColors();
  window_->SetSystemColors();  // the second call must not keep the stand-ins as the colours to restore
  auto now = entries();
  // Both runs, at their ends and middle, hold 5,5,5, while the entries next to them keep their
  // colours.
  for (int i : {1, 5, 9, 246, 250, 254}) {
    EXPECT_EQ(now[i].red, 5) << i;
    EXPECT_EQ(now[i].green, 5) << i;
    EXPECT_EQ(now[i].blue, 5) << i;
  }
  for (int i : {0, 10, 245, 255}) EXPECT_EQ(now[i].red, original[i].red) << i;
  window_->RestoreSystemColors();
  now = entries();
  // Red and green both come back, so the runs were saved before the first call changed them.
  for (int i : {1, 9, 246, 254}) {
    EXPECT_EQ(now[i].red, original[i].red) << i;
    EXPECT_EQ(now[i].green, original[i].green) << i;
  }
  SetStartupOptions(saved.first, saved.paletteUse, saved.refresh, saved.displayChangesAllowed,
                    saved.wants16BitColour, saved.sixth);
  gfxSetPaletteUse(noStatic);
  gfxSetReservedColors(reserved);
}

TEST_F(WindowTest, OnlyTheScreenRegionOfTheWindowIsDrawn) {
  const Rect kept{100, 50, 200, 100};
  // Window 100,50-200,100 is taken out of the screen region. Pixel 110,60 inside it stays black,
  // while 250,120 outside it shows the page.
  window_->SubtractFromScreenRegion(&kept);
  DrawEverything(2);
  EXPECT_EQ(Shown(110, 60), 0u);
  EXPECT_EQ(Shown(250, 120), kGreen);
  window_->AddToScreenRegion(&kept);
  DrawEverything(2);
  EXPECT_EQ(Shown(110, 60), kRed);

  GfxRegion region = rgnNew();
  ASSERT_NE(region, 0);
  const Rect right{200, 0, 608, 436};
  rgnSetRect(region, &right);
  window_->SubtractRegion(region);
  blue_->MoveTo(0, 0, 0, 0);
  // With x from 200 on left out, blue moves to window 100,50-150,100 and is still drawn. Red moves
  // to 250,50-300,100, where the green drawn before stays until the region is added back.
  red_->MoveTo(150, 0, 0, 0);  // into the part no longer drawn
  DrawEverything(2);
  EXPECT_EQ(Shown(110, 60), kBlue);
  EXPECT_EQ(Shown(260, 60), kGreen);  // what was drawn before stays
  window_->AddRegion(region);
  DrawEverything(2);
  EXPECT_EQ(Shown(260, 60), kRed);
  rgnDispose(region);
}

// A page over the whole window, drawn again in parts: each redraw reaches
// the screen over exactly the rect invalidated (and only where the window
// may be drawn), however the one before it went.
TEST_F(WindowTest, EachRedrawCoversExactlyItsRect) {
  // An item whose colour changes without asking for a redraw.
  class Paint : public TWindowItem {
   public:
    // Paint fills its whole bounds every time it is drawn, so the frame shows exactly which parts
    // were copied.
    Paint(TEntity* parent, const Rect& bounds) : TWindowItem(parent, 9) {
      SetBounds(&bounds);
      SetPosition(bounds.left, bounds.top);
      SetId(0);
    }
    // The base Draw runs first, and its failure stops the fill.
    std::int16_t Draw(GfxPort* port, const Rect* rect) override {
      if (TWindowItem::Draw(port, rect) != 0) return 1;
      gfxFillRect(&bounds_, framework::test_support::Colour(rgb), kGfxModeCopy);
      return 0;
    }
    std::uint32_t rgb = kGreen;
  };
  const Rect all{0, 0, 608, 436};
  TPage* whole = MakePage(window_, all);
  ASSERT_NE(whole, nullptr);
  auto* paint = new Paint(whole, all);
  paint->SetPage(whole, 1);
  DrawEverything(2);
  ASSERT_EQ(Shown(0, 0), kGreen);
  ASSERT_EQ(Shown(607, 435), kGreen);

  struct Step {
    const char* name;
    Rect invalidated;
    std::uint32_t rgb;
    Rect offScreen;  // taken out of the screen region first (empty: none)
  };
  const Step steps[] = {
      {"whole rows", {0, 100, 608, 140}, kRed, {}},
      {"part of some rows", {50, 200, 120, 260}, kBlue, {}},
      {"the whole window less a band", all, kWhite, {0, 300, 608, 320}},
      {"one pixel", {3, 3, 4, 4}, kRed, {}},
  };
  // What each point should show, drawn the same way by hand.
  std::vector<std::uint32_t> expected(608 * 436, kGreen);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // offScreen leaves the screen region before the invalidation and comes back after the check,
    // so it affects only its own step.
    if (!rectIsEmpty(&step.offScreen)) window_->SubtractFromScreenRegion(&step.offScreen);
    paint->rgb = step.rgb;
    window_->InvalidateRect(&step.invalidated, 2);
    Drain();
    // The expected picture changes only inside the invalidated rect and outside offScreen;
    // everything else keeps what earlier steps left.
    for (int y = step.invalidated.top; y < step.invalidated.bottom; ++y) {
      for (int x = step.invalidated.left; x < step.invalidated.right; ++x) {
        const Point at{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
        if (!rectIsEmpty(&step.offScreen) && rectContainsPoint(&step.offScreen, at)) continue;
        expected[static_cast<std::size_t>(y) * 608 + x] = step.rgb;
      }
    }
    // The last frame presented to the desktop is compared pixel by pixel with the expected
    // picture.
    hooks::PresentedFrame frame;
    ASSERT_TRUE(hooks::LastPresentedFrame(frame_, &frame));
    for (int y = 0; y < 436; ++y) {
      for (int x = 0; x < 608; ++x) {
        ASSERT_EQ(ShownIn(frame, x, y), expected[static_cast<std::size_t>(y) * 608 + x]) << x << "," << y;
      }
    }
    if (!rectIsEmpty(&step.offScreen)) window_->AddToScreenRegion(&step.offScreen);
  }
}

TEST_F(WindowTest, TheWindowsCursorComesBackOnResume) {
  constexpr int kCrossNumber = 32515;
  constexpr int kArrowNumber = 32512;
  // A small id is kept as an id, not copied, and shown at once.
  window_->SetCursor(reinterpret_cast<const GfxCursorRecord*>(kGfxCursorCross));
  EXPECT_EQ(hooks::ShownPointer().systemCursor, kCrossNumber);
  hooks::ScriptFocus(frame_, false);
  Drain();
  EXPECT_EQ(hooks::ShownPointer().systemCursor, kArrowNumber);  // the desktop's while suspended
  hooks::ScriptFocus(frame_, true);
  Drain();
  EXPECT_EQ(hooks::ShownPointer().systemCursor, kCrossNumber);

  // A drawn cursor is kept by the window: the caller's record may go.
  {
    GfxCursorRecord record{};
    for (int row = 0; row < 16; ++row) record.bytes[32 + row * 2] = 0xFF;  // a visible mask
    // The record goes out of scope at the end of this block, so the window shows its own copy on
    // resume.
    window_->SetCursor(&record);
  }
  hooks::ScriptFocus(frame_, false);
  Drain();
  hooks::ScriptFocus(frame_, true);
  Drain();
  // A drawn cursor reports no system cursor but does report a size.
  EXPECT_EQ(hooks::ShownPointer().systemCursor, 0);
  EXPECT_GT(hooks::ShownPointer().width, 0);
  // Null is an id too, and shows the arrow.
  window_->SetCursor(nullptr);
  EXPECT_EQ(hooks::ShownPointer().systemCursor, kArrowNumber);
}

TEST_F(WindowTest, ARestoredSurfaceRedrawsThePagesOnItUnlessTheControllerTookIt) {
  DrawEverything(2);
  const int draws = background_->draws;
  const GfxDirectDrawEvent restored{0, page_->GetPort()};
  // previewDirectDraw is what the test controller answers, and only 1 lets the window go on.
  controller_->previewDirectDraw = 0;
  window_->DirectDrawEvent(&restored, 0);
  EXPECT_EQ(background_->draws, draws);
  controller_->previewDirectDraw = 1;
  window_->DirectDrawEvent(&restored, 0);
  // The background item of the page on that surface is drawn once more.
  EXPECT_EQ(background_->draws, draws + 1);
  // Another surface, or another event, redraws nothing.
  const GfxDirectDrawEvent elsewhere{0, window_->GetPort()};
  window_->DirectDrawEvent(&elsewhere, 0);
  const GfxDirectDrawEvent other{1, page_->GetPort()};
  window_->DirectDrawEvent(&other, 0);
  EXPECT_EQ(background_->draws, draws + 1);
  // The controller is asked four times, even for the events then ignored, because it is asked
  // before the event is looked at.
  EXPECT_EQ(Asked(), (std::vector<std::string>{"directdraw", "directdraw", "directdraw", "directdraw"}));
}

// The page's visible list in the debug log, on a RAM disk.
class VisListDumpTest : public WindowTest, protected platform::test_hooks::TempFolder {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Host("ram"));
    WriteHost("volumes.ini", "[C]\nFolder=/\nKind=fixed\n[R]\nKind=ramdisk\nFolder=" + Host("ram") + "\n");
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
    WindowTest::SetUp();
    ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\")), 0);
  }
  void TearDown() override {
    // The log is closed before the window's teardown, and the volume table is reset after it.
    LogClose();
    LogOff();
    WindowTest::TearDown();
    platform::test_hooks::UseVolumeTable("");
  }
};

TEST_F(VisListDumpTest, TheListIsWrittenOnlyWhileTheLogIsOnOneLinePerItemFrontFirst) {
  LogOff();
  // Dumped while the log is off, the list writes nothing, yet LogWrite's line still reaches the
  // file; only the dump waits for LogOn.
  page_->DumpVisList("off");
  LogWrite("start");
  LogOn();
  blue_->ChangeFlags(kEntityNotClickable, 0);
  red_->SetVisible(0);
  // Rows run front first: blue (depth 50) not clickable, then red hidden, then the background
  // last.
  page_->DumpVisList("shown");
  LogClose();
  const std::string log = ReadHost("ram/vfLog.log");
  char expected[400];
  std::snprintf(expected, sizeof expected,
                "start\r\n"
                "VisList of  Entity(%ld) -- shown\r\n"
                " \r\n"
                " Order     ID               Type  Depth Visible Clickable\r\n"
                "______ ______ __________________ ______ _______ ________\r\n"
                "     0 %6ld        Window Item     50     YES       NO\r\n"
                "     1 %6ld        Window Item    100      NO      YES\r\n"
                "     2 %6ld        Window Item   1000     YES      YES\r\n"
                " \r\n",
                static_cast<long>(page_->GetId()), static_cast<long>(blue_->GetId()),
                static_cast<long>(red_->GetId()), static_cast<long>(background_->GetId()));
  EXPECT_EQ(log, expected);
}

}  // namespace
