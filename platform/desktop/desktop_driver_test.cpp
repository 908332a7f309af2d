// The generic desktop completes a driver's table from the null driver and
// uses no table of another version.
#include "desktop/desktop_driver.h"

#include <gtest/gtest.h>

namespace platform::desktop {
namespace {

// A present call of the test's own, different from the null driver's, so the test can tell that a
// call the driver fills survives completion.
bool PresentNothing(HWND, const Frame&, const Placement&) { return false; }

// A table naming only its version, name and present: completion must put the null driver's call
// into every slot left null and keep the name and the present it was given.
TEST(DesktopDriverTable, CallsADriverLeavesOutAreTheNullDriversAndItsOwnStay) {
  const DesktopDriver& null = NullDesktopDriver();
  DesktopDriver sparse{.version = kDesktopDriverVersion, .name = "sparse", .present = PresentNothing};
  ASSERT_TRUE(CompleteDriver(sparse));
  EXPECT_STREQ(sparse.name, "sparse");
  EXPECT_EQ(sparse.present, &PresentNothing);
  EXPECT_EQ(sparse.start, null.start);
  EXPECT_EQ(sparse.show, null.show);
  EXPECT_EQ(sparse.hide, null.hide);
  EXPECT_EQ(sparse.setTitle, null.setTitle);
  EXPECT_EQ(sparse.setSize, null.setSize);
  EXPECT_EQ(sparse.getSize, null.getSize);
  EXPECT_EQ(sparse.pumpEvents, null.pumpEvents);
  EXPECT_EQ(sparse.messageBox, null.messageBox);
  EXPECT_EQ(sparse.showCursor, null.showCursor);
  EXPECT_EQ(sparse.forgetCursor, null.forgetCursor);
  EXPECT_EQ(sparse.warpCursor, null.warpCursor);
  EXPECT_EQ(sparse.displayMode, null.displayMode);

  // The shipped drivers are complete as they are.
  DesktopDriver sdl = SdlDesktopDriver();
  // Completing a copy of the SDL table must replace none of its calls: present and warpCursor
  // still equal the table's own after completion.
  ASSERT_TRUE(CompleteDriver(sdl));
  EXPECT_EQ(sdl.present, SdlDesktopDriver().present);
  EXPECT_EQ(sdl.warpCursor, SdlDesktopDriver().warpCursor);
}

TEST(DesktopDriverTable, ADriverOfAnotherVersionIsNotCompleted) {
  // Version 0, the value of a table whose version was never set, and one past the current both
  // count as another version: CompleteDriver returns false and leaves the null slots null.
  for (const int version : {0, kDesktopDriverVersion + 1}) {
    DesktopDriver other{.version = version, .name = "other"};
    EXPECT_FALSE(CompleteDriver(other)) << version;
    EXPECT_EQ(other.start, nullptr) << version;
    EXPECT_EQ(other.present, nullptr) << version;
  }
}

}  // namespace
}  // namespace platform::desktop
