// The program's own resources, compiled in by rsrcw, read back through the
// layer's calls.
#include <gtest/gtest.h>

#include <cstring>

#include "win/kernel.h"
#include "win/user.h"

namespace {

TEST(ProgramResources, StringsAreCopiedWholeOrCutToTheBuffer) {
  const HINSTANCE program = GetModuleHandleA(nullptr);
  char buffer[64];
  EXPECT_EQ(LoadStringA(program, 1, buffer, sizeof buffer), 17);
  EXPECT_STREQ(buffer, "Velmor test title");
  char small[9];
  EXPECT_EQ(LoadStringA(program, 2, small, sizeof small), 8);
  EXPECT_STREQ(small, "A string");
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(LoadStringA(program, 3, buffer, sizeof buffer), 0);  // no such string
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadStringA(program, 1, buffer, 0), 0);
  EXPECT_EQ(LoadStringA(program, 1, nullptr, 10), 0);
}

TEST(ProgramResources, CursorsAndIconsAreMadeFromTheirPictures) {
  const HINSTANCE program = GetModuleHandleA(nullptr);
  HCURSOR cursor = LoadCursorA(program, MAKEINTRESOURCEA(128));
  ASSERT_NE(cursor, nullptr);
  HCURSOR again = LoadCursorA(program, MAKEINTRESOURCEA(128));
  EXPECT_NE(again, cursor);  // each load its own handle
  EXPECT_TRUE(DestroyCursor(cursor));
  EXPECT_TRUE(DestroyCursor(again));
  EXPECT_EQ(LoadCursorA(program, MAKEINTRESOURCEA(5)), nullptr);  // an icon, not a cursor
  EXPECT_EQ(LoadCursorA(program, "named"), nullptr);

  HICON icon = LoadIconA(program, MAKEINTRESOURCEA(5));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(DestroyCursor(icon));
  EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(128)), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);  // the system's still come first
}

}  // namespace
