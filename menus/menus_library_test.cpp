// The menus library as the program loads it: by its name, its menu bar and
// accelerators read through the layer, with every command the game serves.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "win/kernel.h"
#include "win/user.h"

namespace {

void CollectCommands(HMENU menu, std::set<UINT>* out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (HMENU sub = GetSubMenu(menu, i); sub != nullptr) CollectCommands(sub, out);
    else if (const UINT id = GetMenuItemID(menu, i); id != 0) out->insert(id);
  }
}

TEST(MenusLibrary, HoldsTheGamesMenuBarAndAccelerators) {
  const HMODULE library = LoadLibraryA(VELMOR_MENUS_LIBRARY);
  ASSERT_NE(library, nullptr);
  const HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(1000));
  ASSERT_NE(menu, nullptr);
  std::set<UINT> commands;
  CollectCommands(menu, &commands);
  const std::set<UINT> served = {1000, 1001, 1002, 1003, 1004, 1005, 5000, 5001,
                                 5002, 5003, 5004, 5005, 5006, 6000, 6001, 6002};
  EXPECT_EQ(commands, served);
  const HACCEL accelerators = LoadAcceleratorsA(library, MAKEINTRESOURCEA(1000));
  ASSERT_NE(accelerators, nullptr);
  std::vector<ACCEL> entries(static_cast<std::size_t>(CopyAcceleratorTableA(accelerators, nullptr, 0)));
  ASSERT_FALSE(entries.empty());
  CopyAcceleratorTableA(accelerators, entries.data(), static_cast<int>(entries.size()));
  for (const ACCEL& entry : entries) EXPECT_TRUE(served.count(entry.cmd) != 0) << entry.cmd;
  // Anything else it does not have.
  EXPECT_EQ(LoadMenuA(library, MAKEINTRESOURCEA(1001)), nullptr);
  DestroyAcceleratorTable(accelerators);
  DestroyMenu(menu);
  FreeLibrary(library);
}

// Items 5001 to 5003 set transition speeds 0, 1 and 2, which the display
// plays in 300, 500 and 700 ms: the first is the quickest, the last the
// slowest, and their captions must say so.
TEST(MenusLibrary, TheTransitionItemsAreCaptionedFromFastestToSlowest) {
  const HMODULE library = LoadLibraryA(VELMOR_MENUS_LIBRARY);
  ASSERT_NE(library, nullptr);
  const HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(1000));
  ASSERT_NE(menu, nullptr);
  struct Case {
    UINT id;
    const char* says;
    const char* mustNotSay;
  };
  for (const Case& c : {Case{5001, "Fast", "Slow"}, Case{5002, "Medium", "Fast"}, Case{5003, "Slow", "Fast"}}) {
    char caption[64] = {};
    ASSERT_GT(GetMenuStringA(menu, c.id, caption, sizeof caption, MF_BYCOMMAND), 0) << c.id;
    std::string text(caption);
    std::erase(text, '&');
    EXPECT_NE(text.find(c.says), std::string::npos) << c.id << ": " << text;
    EXPECT_EQ(text.find(c.mustNotSay), std::string::npos) << c.id << ": " << text;
  }
  DestroyMenu(menu);
  FreeLibrary(library);
}

}  // namespace
