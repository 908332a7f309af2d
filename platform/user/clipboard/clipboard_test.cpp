// The clipboard: open for one thread at a time, data set only while open,
// replaced and emptied data freed.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

HGLOBAL Text(const char* text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
  GlobalUnlock(block);
  return block;
}

TEST(Clipboard, HoldsDataWhileOpenAndFreesWhatItDrops) {
  HGLOBAL refused = Text("closed");
  EXPECT_EQ(SetClipboardData(CF_TEXT, refused), nullptr);  // not open: refused, still the caller's
  GlobalFree(refused);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL first = Text("first");
  EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
  HGLOBAL second = Text("second");
  EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
  EXPECT_EQ(GlobalSize(first), 0u);  // replaced: freed
  HPALETTE palette = CreatePalette([] {
    static LOGPALETTE one{0x300, 1, {{1, 2, 3, 0}}};
    return &one;
  }());
  EXPECT_EQ(SetClipboardData(CF_PALETTE, palette), palette);
  EXPECT_EQ(GetClipboardData(CF_TEXT), second);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));

  // Another thread can neither open it nor read it meanwhile.
  std::thread other([] {
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  });
  other.join();

  ASSERT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);  // closed: nothing handed out
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "second");
  GlobalUnlock(GetClipboardData(CF_TEXT));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_EQ(GetObjectType(palette), 0u);  // deleted
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  ASSERT_TRUE(CloseClipboard());
}

}  // namespace
