// The inventory strip in the program on the sample world: the items the
// variables say the player carries, drawn centred under the view when the
// pointer comes down to the strip, hidden again above it; a click on one
// fades the ambient sound and opens its close view, a click under that view
// goes back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cluster/inventory.h"
#include "cursors/cursor_manager.h"
#include "program_test_support.h"
#include "sound/sound_manager.h"

namespace game {
namespace {

namespace hooks = platform::test_hooks;

constexpr std::uint16_t kCage = 0x6B40;
constexpr std::uint16_t kToken = 0x7C00;
constexpr std::uint16_t kBook = 0x001F;

::testing::AssertionResult Shows(std::uint32_t shown, std::uint16_t colour555) {
  const int expected[] = {(colour555 >> 10) & 31, (colour555 >> 5) & 31, colour555 & 31};
  for (int channel = 0; channel < 3; ++channel) {
    const int value = static_cast<int>(shown >> (16 - 8 * channel)) & 0xFF;
    if (std::abs(value - expected[channel] * 255 / 31) > 8) {
      char text[64];
      std::snprintf(text, sizeof text, "shows 0x%06X, not 5-5-5 0x%04X", static_cast<unsigned>(shown),
                    static_cast<unsigned>(colour555));
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

class InventoryTest : public test_support::ProgramTest {
 protected:
  AInventory& Inventory() { return *Cluster().GetItemInventory(); }
  void Move(int x, int y) {
    ScriptMoveTo(x, y);
    Play(100);
  }
  void Carry(const char* variable, std::int32_t value) { Variables().GetValue(variable).Set(value); }
  Rect ItemRect(std::size_t item) { return Inventory().GetStrip()->GetItems().at(item).screenRect; }
};

TEST_F(InventoryTest, TheStripHoldsTheExtrasPicturesInOrder) {
  ASSERT_NE(Cluster().GetItemInventory(), nullptr);
  const AItemStrip* strip = Inventory().GetStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->GetItems().size(), 3u);
  const std::int16_t widths[] = {60, 80, 40};
  const std::int16_t heights[] = {30, 30, 36};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strip->GetItems()[i].kind, static_cast<std::int16_t>(i));
    EXPECT_EQ(strip->GetItems()[i].pictureRect.right, widths[i]);
    EXPECT_EQ(strip->GetItems()[i].pictureRect.bottom, heights[i]);
  }
  EXPECT_EQ(Inventory().GetFlag(), 1) << "auto-hide on as made";
  EXPECT_EQ(Inventory().IsShown(), 0);
}

TEST_F(InventoryTest, TheCarriedItemsShowCentredUnderTheViewAndHideAbove) {
  // A new game starts with "aInventory" 1: the strip is on.
  Carry("aInventory", 0);
  Carry("tCage", 1);
  Move(300, 420);
  EXPECT_EQ(Inventory().IsShown(), 0) << "while \"aInventory\" is 0 the strip sees nothing";

  Carry("aInventory", 1);
  Move(300, 300);
  Move(300, 420);
  ASSERT_EQ(Inventory().IsShown(), 1);
  // One item, 60 x 30, in the middle of the 608 x 44 strip.
  const Rect one = ItemRect(0);
  EXPECT_EQ(one.left, 274);
  EXPECT_EQ(one.top, 399);
  EXPECT_EQ(one.right, 334);
  EXPECT_EQ(one.bottom, 429);
  EXPECT_TRUE(Shows(Shown(276, 401), kCage));
  EXPECT_TRUE(Shows(Shown(300, 414), 0)) << "the picture's own inside";
  EXPECT_TRUE(Shows(Shown(272, 414), 0)) << "the strip around it";

  Move(300, 300);
  EXPECT_EQ(Inventory().IsShown(), 0);
  EXPECT_TRUE(Shows(Shown(276, 401), 0)) << "blanked";

  // Two items of 60 and 80, 50 apart: 190 wide, from 304 - 95.
  Carry("rRebel", 5);
  Move(300, 420);
  EXPECT_EQ(ItemRect(0).left, 209);
  EXPECT_EQ(ItemRect(1).left, 319);
  EXPECT_EQ(ItemRect(1).right, 399);
  EXPECT_TRUE(Shows(Shown(211, 401), kCage));
  EXPECT_TRUE(Shows(Shown(321, 401), kToken));
  EXPECT_TRUE(Shows(Shown(300, 401), 0));

  // Without auto-hide the strip stays as the pointer goes up.
  Inventory().SetFlag(0);
  Move(300, 300);
  EXPECT_EQ(Inventory().IsShown(), 1);
  EXPECT_TRUE(Shows(Shown(321, 401), kToken));
  Inventory().SetFlag(1);
  Move(300, 250);
  EXPECT_EQ(Inventory().IsShown(), 0);

  // The setup screens switch the strip off.
  ChooseMenuCommand(kMenuSetupScreens);
  Move(300, 420);
  EXPECT_EQ(Inventory().IsShown(), 0);
}

// In the strip the pointer is the arrow, since it is outside the card view;
// the strip's own clicks still count there, since the inventory tests them
// against the whole frame.
TEST_F(InventoryTest, AClickOnAnItemOpensItsViewAndAClickUnderTheViewGoesBack) {
  ASSERT_EQ(Cluster().GetStack()->LoadCard(6), 0);
  Play(500);
  Click(230, 300);  // the marsh's cage: the player picks up the items
  ASSERT_EQ(Variables().GetValue("aInventory").Get(), 1);
  ASSERT_EQ(Variables().GetValue("tCage").Get(), 1);
  ASSERT_NE(Cluster().GetSounds().GetManager(), nullptr);
  EXPECT_EQ(Cluster().GetSounds().GetManager()->GetCurrentSetId(), 206);

  Move(190, 412);
  ASSERT_EQ(Inventory().IsShown(), 1);
  // The move that showed the strip was the strip's; the stack sees the next.
  Move(190, 414);
  EXPECT_EQ(ACursorManager::Get()->GetSystemKind(), ACursorManager::SystemKind::kArrow);
  // Three items, 60 + 80 + 40 and two gaps of 50, from 304 - 140.
  EXPECT_EQ(ItemRect(0).left, 164);
  EXPECT_EQ(ItemRect(2).left, 404);
  EXPECT_EQ(ItemRect(2).top, 396);
  EXPECT_TRUE(Shows(Shown(406, 398), kBook));

  Click(190, 414);
  EXPECT_EQ(Inventory().IsShown(), 0);
  EXPECT_EQ(Inventory().GetOpenItem(), 1);
  EXPECT_EQ(Variables().GetValue("aInventory").Get(), 0);
  EXPECT_EQ(Variables().GetValue("returnStackID").Get(), 8);
  EXPECT_EQ(Variables().GetValue("returnCardID").Get(), 1006);
  EXPECT_EQ(Cluster().GetSounds().GetManager()->GetCurrentSetId(), -1) << "the ambient sound fades out";
  EXPECT_EQ(CardIndex(), 6) << "the fade is heard before the jump";
  Play(2000);
  EXPECT_EQ(CardIndex(), 7) << "the cage's view";

  Click(300, 300);
  EXPECT_EQ(CardIndex(), 7) << "a click over the view is the view's";
  Click(300, 395);
  EXPECT_EQ(CardIndex(), 7) << "so is one in the strip's top rows, above the bottom 40 of the frame";
  Click(300, 400);
  Play(200);
  EXPECT_EQ(CardIndex(), 6);
  EXPECT_EQ(Variables().GetValue("aInventory").Get(), 1);
  EXPECT_EQ(Inventory().GetOpenItem(), 0);
  EXPECT_EQ(Inventory().IsShown(), 1) << "the pointer is in the strip";
  EXPECT_EQ(Cluster().GetSounds().GetManager()->GetCurrentSetId(), 206);
}

}  // namespace
}  // namespace game
