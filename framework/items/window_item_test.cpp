// Window items on a page of the frame window: moves within limits, hit
// tests, messages to the parent, dragging and their palettes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/event_codes.h"
#include "app/frame_window_test_support.h"
#include "items/item_palette_resource.h"
#include "items/items_test_support.h"
#include "lists/lists.h"
#include "testing/handlers_test_support.h"

namespace {

using framework::test_support::MakePage;
using framework::test_support::RecordingEntity;
using framework::test_support::SolidItem;

// Rects are compared field by field, so an empty rect only matches another with the same four
// numbers.
bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each test gets a page at {100, 50, 300, 150} in the main window and a 20 by 20 item with command
// id 7 on it. The item's parent records each delivery as "name:code".
class WindowItemTest : public framework::test_support::FrameWindowTest {
 protected:
  void SetUp() override {
    FrameWindowTest::SetUp();
    window_ = application_->GetMainWindow();
    page_ = MakePage(window_, Rect{100, 50, 300, 150});
    ASSERT_NE(page_, nullptr);
    parent_ = std::make_unique<RecordingEntity>("P", &deliveries_);
    item_ = new SolidItem(parent_.get(), 7, Rect{10, 10, 30, 30}, 0xFFFFFF, 100);
    item_->SetPage(page_, 1);
  }
  // The item is deleted before its parent, because its destructor leaves the parent.
  void TearDown() override {
    delete item_;
    parent_.reset();
    FrameWindowTest::TearDown();
  }
  // DispatchAll also delivers whatever the item posts to its parent, so deliveries_ is complete
  // when this returns.
  void Deliver(std::int16_t code, Point point, TEntity* sender = nullptr) {
    ASSERT_EQ(gMessageQueue->Post(sender, item_, code, 0, 0, point, 0, 0, kPriorityInput, 0, 0, 0), 0);
    gMessageQueue->DispatchAll();
  }

  std::vector<std::string> deliveries_;
  TWindow* window_ = nullptr;
  TPage* page_ = nullptr;
  std::unique_ptr<RecordingEntity> parent_;
  SolidItem* item_ = nullptr;
};

// The limit is the page's bounds moved to the origin. Offset returns 1 when it moved and 0 when
// not, which is the reverse of MoveTo.
TEST_F(WindowItemTest, AnItemOnAPageIsLimitedToItAndMovesOnlyAsFarAsTheLimitAllows) {
  EXPECT_TRUE(Same(*item_->GetLimit(), Rect{0, 0, 200, 100}));
  struct Case {
    const char* what;
    std::int16_t dx, dy;
    std::int16_t moved;
    std::int16_t appliedX, appliedY;
  };
  // Traced from {10, 10, 30, 30}: inside gives {15, 15, 35, 35}; dx 500 is cut to 165 so the right
  // edge lands on 200; a move with nothing to gain leaves dx and dy untouched; -300 is cut to -180
  // and -15, reaching {0, 0, 20, 20}.
  const Case cases[] = {
      {"inside", 5, 5, 1, 5, 5},
      {"past the right edge", 500, 0, 1, 165, 0},
      {"against the edge already", 10, 0, 0, 10, 0},
      {"past the top left", -300, -300, 1, -180, -15},
  };
  for (const Case& c : cases) {
    std::int16_t dx = c.dx;
    std::int16_t dy = c.dy;
    const Rect before = *item_->GetBounds();
    EXPECT_EQ(item_->Offset(&dx, &dy), c.moved) << c.what;
    EXPECT_EQ(dx, c.appliedX) << c.what;
    EXPECT_EQ(dy, c.appliedY) << c.what;
    if (c.moved == 0) {
      EXPECT_TRUE(Same(*item_->GetBounds(), before)) << c.what;
    }
  }
  EXPECT_TRUE(Same(*item_->GetBounds(), Rect{0, 0, 20, 20}));

  // A limit too small to hold the item leaves it where it is.
  const Rect tight{0, 0, 10, 10};
  // A 10 by 10 limit cannot hold the 20 by 20 item.
  item_->SetLimit(&tight);
  std::int16_t dx = 3;
  std::int16_t dy = 3;
  EXPECT_EQ(item_->Offset(&dx, &dy), 0);
  EXPECT_TRUE(Same(*item_->GetBounds(), Rect{0, 0, 20, 20}));
  // No limit: any move.
  const Rect none{0, 0, 0, 0};
  item_->SetLimit(&none);
  // MoveTo gives 0 for a move, and the position follows the new top left.
  EXPECT_EQ(item_->MoveTo(-50, 400, 0, 1), 0);
  EXPECT_TRUE(Same(*item_->GetBounds(), Rect{-50, 400, -30, 420}));
  EXPECT_EQ(item_->GetPosition()->x, -50);
}

TEST_F(WindowItemTest, HitTestingTakesTheBoundsVisibilityAndClickability) {
  const Point inside{15, 15};
  const Point outside{30, 30};  // right and bottom edges are outside
  EXPECT_EQ(item_->HitTest(&inside), item_);
  EXPECT_EQ(item_->HitTest(&outside), nullptr);
  EXPECT_EQ(page_->HitTest(&inside), item_);
  // Mode 0 hides without invalidating anything.
  item_->Show(0, 0, 0);
  EXPECT_EQ(page_->HitTest(&inside), nullptr);  // an invisible item is passed over by its page
  item_->Show(1, 0, 0);
  item_->ChangeFlags(kEntityNotClickable, 0);
  EXPECT_EQ(item_->HitTest(&inside), nullptr);
}

TEST_F(WindowItemTest, ClicksBecomeCommandsForTheParentAndUnknownCodesClimbKeepingTheirSender) {
  struct Case {
    const char* what;
    std::uint32_t set, clear;
    std::int16_t code;
    std::vector<std::string> expected;
  };
  // Flags start with click-on-press. "press passed on" gets the command first and the raw press
  // after it; "release passed on" clears click-on-release, so only the raw release arrives.
  const std::vector<Case> cases = {
      {"press", 0, 0, kEventMouseDown, {"P:158"}},
      {"press, release only", kEntityClickOnRelease, kEntityClickOnPress, kEventMouseDown, {}},
      {"release", kEntityClickOnRelease, kEntityClickOnPress, kEventMouseUp, {"P:158"}},
      {"press passed on", kEntityPassMouseUp, 0, kEventMouseDown, {"P:158", "P:102"}},
      {"release passed on", kEntityPassMouseUp, kEntityClickOnRelease, kEventMouseUp, {"P:103"}},
      {"a code of the game", 0, 0, 4000, {"P:4000"}},
  };
  RecordingEntity first("first", &deliveries_);
  for (const Case& c : cases) {
    deliveries_.clear();
    // ChangeFlags(saved, ~saved) sets the saved bits and clears all others, so each case starts
    // from the same flags.
    const std::uint32_t saved = item_->GetFlags();
    item_->ChangeFlags(c.set, c.clear);
    Deliver(c.code, Point{12, 13}, &first);
    EXPECT_EQ(deliveries_, c.expected) << c.what;
    if (!c.expected.empty()) {
      const TMessage& got = parent_->last();
      EXPECT_EQ(got.point.x, 12) << c.what;
      // A forwarded code keeps its first sender and input priority, while messages made by the
      // item carry the item as sender and item priority.
      if (c.code == 4000) {
        EXPECT_EQ(got.sender, &first) << c.what;
        EXPECT_EQ(got.priority, kPriorityInput) << c.what;
      } else {
        EXPECT_EQ(got.sender, item_) << c.what;
        EXPECT_EQ(got.priority, kPriorityItem) << c.what;
        // A command carries the command id 7, and a raw event passed on carries the item's own id.
        const std::int16_t expectedShort = c.expected.back() == "P:158" ? 7 : static_cast<std::int16_t>(item_->GetId());
        EXPECT_EQ(got.shortParameter, expectedShort) << c.what;
      }
    }
    item_->ChangeFlags(saved, ~saved);
  }
}

TEST_F(WindowItemTest, ADraggedItemFollowsThePointerInsideItsLimitAndHidesOutside) {
  item_->ChangeFlags(kEntityDraggable, 0);
  const std::uint32_t flagsBefore = item_->GetFlags();
  const Rect limit{0, 0, 100, 80};
  // With no pointer given, the item is shown and in drag mode at once, at depth 5.
  item_->BeginDrag(1, &limit, nullptr, 5, nullptr);
  EXPECT_TRUE(application_->IsMouseTracker(item_));
  EXPECT_EQ(item_->GetDragMode(), 1);
  EXPECT_EQ(item_->GetDepth(), 5);
  EXPECT_LT(application_->GetDragCursorCount(), 0);
  EXPECT_NE(item_->GetFlags() & kEntityNotClickable, 0u);

  const Point grabbedAt{15, 15};
  // The grab offset set here is read back rather than assumed, and each expected left and top
  // subtracts it from the pointer.
  ASSERT_EQ(item_->SetMouseTracking(&grabbedAt), 1);
  const Point grab = item_->GetGrabOffset();
  Deliver(kEventMouseMoved, Point{50, 40});
  EXPECT_EQ(item_->GetBounds()->left, 50 - grab.x);
  EXPECT_EQ(item_->GetBounds()->top, 40 - grab.y);
  EXPECT_EQ(item_->IsVisible(), 1);

  // x 150 lies past the limit's right edge of 100, so the item hides where it was instead of
  // moving.
  Deliver(kEventMouseMoved, Point{150, 40});  // out of the limit
  EXPECT_EQ(item_->GetDragMode(), 0);
  EXPECT_EQ(item_->IsVisible(), 0);
  EXPECT_EQ(item_->GetBounds()->left, 50 - grab.x);
  Deliver(kEventMouseMoved, Point{60, 30});  // back in
  EXPECT_EQ(item_->GetDragMode(), 1);
  EXPECT_EQ(item_->IsVisible(), 1);
  EXPECT_EQ(item_->GetBounds()->left, 60 - grab.x);

  // Ending restores the default depth of 100 and empties the drag limit. The saved flags come back
  // minus the tracking bits and visibility, since the item was hidden on the way out.
  item_->BeginDrag(0, nullptr, nullptr, 0, nullptr);
  EXPECT_FALSE(application_->IsMouseTracker(item_));
  EXPECT_EQ(item_->GetDragMode(), 0);
  EXPECT_EQ(item_->GetDepth(), 100);
  // The flags it had come back, but the item ends hidden, as it leaves the
  // pointer's place.
  EXPECT_EQ(item_->IsVisible(), 0);
  EXPECT_EQ(item_->GetFlags(),
            flagsBefore & ~(kEntityNotClickable | kEntityMouseUp | kEntityMouseTracking | kEntityVisible));
  EXPECT_TRUE(Same(item_->GetDragLimit(), Rect{0, 0, 0, 0}));
}

// A drag starts where the pointer is: the screen point the graphics
// manager reads, taken into the picture's coordinates (the frame window
// shows the picture in the middle of the screen).
TEST_F(WindowItemTest, ADragStartsUnderThePointer) {
  item_->ChangeFlags(kEntityDraggable, 0);
  // OnFrame gives the frame client point that shows picture point (120, 60). The real cursor is
  // put there, so BeginDrag reads it back and places the item's top left on it.
  POINT pointer = framework::test_support::OnFrame(120, 60);
  ASSERT_TRUE(ClientToScreen(frame_, &pointer));
  ASSERT_TRUE(SetCursorPos(pointer.x, pointer.y));
  item_->BeginDrag(1, nullptr, nullptr, 5, nullptr);
  EXPECT_EQ(item_->GetBounds()->left, 120);
  EXPECT_EQ(item_->GetBounds()->top, 60);
  // The drag is ended so the item is no longer a mouse tracker at teardown.
  item_->BeginDrag(0, nullptr, nullptr, 0, nullptr);
}

TEST_F(WindowItemTest, APressOnATrackedDraggableItemEndsTheDragAndLeavingThePageEndsTracking) {
  item_->ChangeFlags(kEntityDraggable, 0);
  const Point at{12, 12};
  // Tracking captures the item in the window.
  ASSERT_EQ(item_->SetMouseTracking(&at), 1);
  EXPECT_EQ(window_->GetCapturedItem(), item_);
  // A press on a tracked draggable item posts only the drag end (141), not a click.
  Deliver(kEventMouseDown, Point{12, 12});
  EXPECT_EQ(deliveries_, (std::vector<std::string>{"P:141"}));
  EXPECT_FALSE(application_->IsMouseTracker(item_));

  ASSERT_EQ(item_->SetMouseTracking(&at), 1);
  // Leaving the page ends tracking and takes the item off the page's visible list.
  item_->SetPage(nullptr, 1);
  EXPECT_FALSE(application_->IsMouseTracker(item_));
  EXPECT_EQ(page_->GetVisibleList()->Count(), 0u);

  // Only tracking and draggable items track the mouse at all.
  item_->ChangeFlags(0, kEntityDraggable | kEntityMouseUp);
  EXPECT_EQ(item_->SetMouseTracking(&at), 0);
}

TEST_F(WindowItemTest, ACopyHasAPaletteOfItsOwnWithTheSameEntries) {
  std::array<PaletteEntry, 256> entries{};
  for (int i = 0; i < 256; ++i) entries[i].Set(static_cast<std::uint8_t>(i), 1, 2, 0x81);
  // Entry i has red i, green 1, blue 2 and flags 0x81, so a read entry shows which slot it came
  // from.
  GfxPalette* palette = gfxNewPalette(256, entries.data());
  ASSERT_NE(palette, nullptr);
  auto original = std::make_unique<TVisibleEntity>(nullptr);
  // An entity copied from itself while it has no palette keeps none.
  original->CopyVisible(*original);  // a copy from itself without a palette keeps none
  EXPECT_EQ(original->GetPalette(), nullptr);

  auto source = std::make_unique<SolidItem>(nullptr, 1, Rect{1, 2, 3, 4}, 0, 100);
  source->SetPalette(10, 5, entries.data() + 10, 0);  // no palette: nothing
  EXPECT_EQ(source->GetPaletteCount(), 0);
  // Adopter only exposes the protected AdoptPalette so a test item can hold a palette.
  struct Adopter : TWindowItem {
    using TWindowItem::TWindowItem;
    void Adopt(GfxPalette* palette) { AdoptPalette(palette); }
  };
  auto holder = std::make_unique<Adopter>(nullptr, 2);
  holder->Adopt(palette);
  holder->SetPalette(10, 5, entries.data() + 10, 0);
  const Rect bounds{5, 6, 7, 8};
  holder->SetBounds(&bounds);

  auto copy = std::make_unique<Adopter>(nullptr, 3);
  // The copy gets a palette object of its own with entries 10 to 14 and the same bounds.
  copy->CopyVisible(*holder);
  ASSERT_NE(copy->GetPalette(), nullptr);
  EXPECT_NE(copy->GetPalette(), palette);
  EXPECT_EQ(copy->GetPaletteFirst(), 10);
  EXPECT_EQ(copy->GetPaletteCount(), 5);
  EXPECT_TRUE(Same(*copy->GetBounds(), bounds));
  PaletteEntry entry{};
  ASSERT_EQ(gfxGetPaletteEntries(copy->GetPalette(), 12, 1, &entry), 0);
  EXPECT_EQ(entry.red, 12);
  // Each disposes its own palette exactly once.
  holder.reset();
  EXPECT_EQ(gfxGetError(), 0);
  ASSERT_EQ(gfxGetPaletteEntries(copy->GetPalette(), 12, 1, &entry), 0);
  copy.reset();
  EXPECT_EQ(gfxGetError(), 0);
}

TEST_F(WindowItemTest, AFailedPaletteLoadGivesNoId) {
  // Ids of 0 or below return 0 before any lookup, and a missing resource returns 0 after
  // reporting.
  EXPECT_EQ(item_->LoadPalette(0), 0);
  EXPECT_EQ(item_->LoadPalette(-3), 0);
  EXPECT_EQ(item_->LoadPalette(4321), 0);  // no such resource
}

TEST(ItemPaletteResource, GivesTheRangeWithTheItemsFlagsOrFailsOnDamagedData) {
  // The lambda builds a big-endian first and count followed by entryBytes bytes counting 0, 1, 2
  // and so on. Each entry takes 4 bytes.
  auto resource = [](std::uint16_t first, std::uint16_t count, std::size_t entryBytes) {
    std::vector<std::uint8_t> data = {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first),
                                      static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
    for (std::size_t i = 0; i < entryBytes; ++i) data.push_back(static_cast<std::uint8_t>(i));
    return data;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> data;
    bool ok;
  };
  // Entries 10 to 245 are 236 entries, or 944 bytes. 250 plus 7 runs to 257, past 256 slots. A
  // first of 256 is out of range even with no entries, and two bytes cannot hold the header.
  const std::vector<Case> cases = {
      {"entries 10 to 245", resource(10, 236, 236 * 4), true},
      {"all 256", resource(0, 256, 1024), true},
      {"none", resource(5, 0, 0), true},
      {"one short", resource(10, 236, 236 * 4 - 1), false},
      {"past entry 255", resource(250, 7, 28), false},
      {"first past 255", resource(256, 0, 0), false},
      {"no header", {0, 10}, false},
  };
  for (const Case& c : cases) {
    ItemPaletteResource read;
    EXPECT_EQ(ReadItemPalette(c.data, &read), c.ok) << c.what;
  }
  ItemPaletteResource read;
  ASSERT_TRUE(ReadItemPalette(cases[0].data, &read));
  EXPECT_EQ(read.first, 10);
  ASSERT_EQ(read.entries.size(), 236u);
  // Entry 0 is built from bytes 0 to 3, so red is its first byte and blue its third.
  EXPECT_EQ(read.entries[0].red, 0);
  EXPECT_EQ(read.entries[0].blue, 2);
  // Entry 235 starts at byte 940, which becomes 172 as a byte.
  EXPECT_EQ(read.entries[235].red, static_cast<std::uint8_t>(235 * 4));
  // Flags are always 0x81, whatever the fourth byte held.
  for (const PaletteEntry& entry : read.entries) EXPECT_EQ(entry.flags, 0x81);
}

}  // namespace
