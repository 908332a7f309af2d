// Message boxes by string id and dropping waiting input, on the frame window.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame_window_test_support.h"
#include "platform/testing/desktop.h"
#include "support/user_prompts.h"
#include "win/user.h"

namespace {

namespace hooks = platform::test_hooks;

using UserPromptsTest = framework::test_support::FrameWindowTest;

// Id 1 resolves to the test program's string. Id 0 skips the lookup, and id 9999 has no string, so
// both of those show the given text.
TEST_F(UserPromptsTest, AMessageBoxTakesItsTextFromTheStringTableWhenGivenAnId) {
  hooks::ClearMessageBoxesShown();
  MessageBoxById("given text", 1);
  MessageBoxById("given text", 0);
  MessageBoxById("given text", 9999);  // no such string
  const std::vector<hooks::MessageBoxRecord>& shown = hooks::MessageBoxesShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "Velmor test title");
  EXPECT_EQ(shown[1].text, "given text");
  EXPECT_EQ(shown[2].text, "given text");
  for (const hooks::MessageBoxRecord& record : shown) EXPECT_EQ(record.type, MB_OK);
}

// Drain empties the queue first, so only the seven posted messages are counted.
TEST_F(UserPromptsTest, FlushingInputLeavesEveryOtherMessageWaiting) {
  Drain();
  for (UINT message : {WM_KEYDOWN, WM_USER, WM_LBUTTONDOWN, WM_CHAR, WM_TIMER, WM_MOUSEMOVE, WM_SYSKEYUP}) {
    ASSERT_TRUE(PostMessageA(frame_, message, 0, 0));
  }
  FlushInputEvents();
  std::vector<UINT> left;
  MSG waiting{};
  // WM_PAINT can arrive without being posted, so it is left out of the count.
  while (PeekMessageA(&waiting, frame_, 0, 0, PM_REMOVE)) {
    if (waiting.message != WM_PAINT) left.push_back(waiting.message);
  }
  // WM_USER and WM_TIMER lie outside both ranges. WM_KEYDOWN, WM_CHAR and WM_SYSKEYUP fall in the
  // key range, and WM_LBUTTONDOWN and WM_MOUSEMOVE in the mouse range.
  EXPECT_EQ(left, (std::vector<UINT>{WM_USER, WM_TIMER}));
}

}  // namespace
