/*
 * Checks MessageBoxA on the headless desktop. Each box is recorded with its text, caption and
 * type, and answered with its first button unless a fixed answer is set. SetUp and TearDown clear
 * the record and the set answer, so each test starts from the default.
 */
#include <gtest/gtest.h>

#include "platform/testing/desktop.h"
#include "win/user.h"

namespace {

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::test_hooks::IsHeadless());
    platform::test_hooks::ClearMessageBoxesShown();
    platform::test_hooks::SetMessageBoxAnswer(0);
  }
  void TearDown() override {
    platform::test_hooks::ClearMessageBoxesShown();
    platform::test_hooks::SetMessageBoxAnswer(0);
  }
};

TEST_F(MessageBoxTest, HeadlessBoxIsRecordedAndAnswersWithItsFirstButton) {
  struct Case {
    UINT type;
    int answer;
  };
  // The first button comes back, not the escape answer: MB_YESNO answers IDYES even though closing
  // it gives IDNO. 0x0002 is abort, retry, ignore.
  const Case cases[] = {{MB_OK, IDOK},
                        {MB_OKCANCEL, IDOK},
                        {0x0002, IDABORT},
                        {MB_YESNOCANCEL | MB_ICONQUESTION, IDYES},
                        {MB_YESNO | MB_ICONERROR, IDYES},
                        {MB_RETRYCANCEL, IDRETRY}};
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
  const auto& shown = platform::test_hooks::MessageBoxesShown();
  ASSERT_EQ(shown.size(), std::size(cases));
  // Index 4 is the MB_YESNO | MB_ICONERROR case, so the recorded type keeps its icon bits.
  EXPECT_EQ(shown[4].text, "text");
  EXPECT_EQ(shown[4].caption, "caption");
  EXPECT_EQ(shown[4].type, MB_YESNO | MB_ICONERROR);
}

TEST_F(MessageBoxTest, SetAnswerHoldsUntilCleared) {
  platform::test_hooks::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Terminate application?", "velmor", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "again", "velmor", MB_YESNO), IDNO);
  // Zero clears the set answer and brings back the first button.
  platform::test_hooks::SetMessageBoxAnswer(0);
  EXPECT_EQ(MessageBoxA(nullptr, "again", "velmor", MB_YESNO), IDYES);
}

TEST_F(MessageBoxTest, MissingTextsAreFilledIn) {
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  const auto& shown = platform::test_hooks::MessageBoxesShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "");
  EXPECT_EQ(shown[0].caption, "Error");
}

}  // namespace
