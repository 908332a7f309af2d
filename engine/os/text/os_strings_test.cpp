/*
 * Checks the single-byte string helpers: bounded indexing, case folding that changes only ASCII
 * letters, stepping and classifying that treat each byte as one character, and first and last
 * character search.
 */
#include "os/text/os_strings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An index equal to the length reaches the terminating zero and still counts as found. Past it the
// result is null, and because the scan is bounded, even a size_t wrapped to its maximum never
// reads past the text.
TEST(OsStrCharAt, PointsAtTheNthCharacterOrNull) {
  struct Case {
    const char* text;
    std::size_t n;
    bool found;
  } const cases[] = {
      {"hello", 0, true},
      {"hello", 4, true},
      {"hello", 5, true},  // the terminating zero
      {"hello", 6, false},
      {"hello", static_cast<std::size_t>(-1), false},
      {"", 0, true},
      {"", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.n));
    EXPECT_EQ(osStrCharAt(c.text, c.n), c.found ? c.text + c.n : nullptr);
  }
  EXPECT_EQ(*osStrCharAt("hello", 5), '\0');
}

// The comparison returns a byte difference, so only its sign is checked.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(OsStrCompareNoCase, FoldsOnlyLettersOfTheCLocale) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"abc", "ABC", 0},
      {"Stacks\\Lantern.STK", "STACKS\\lantern.stk", 0},
      {"", "", 0},
      {"a", "B", -1},
      {"B", "a", 1},
      {"abc", "ABCD", -1},
      {"ABCD", "abc", 1},
      // Folded to lower case: '_' (0x5F) sorts before 'a' (0x61).
      {"_", "A", -1},
      // Bytes above 0x7F are not letters in the C locale and sort high.
      {"\xC4", "\xE4", -1},
      {"\xE4", "z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(osStrCompareNoCase(c.a, c.b)), c.sign);
  }
}

TEST(OsStrings, CharacterStepping) {
  // Written as two literals so that the 9 is not read as part of the \xE9 hex escape; the bytes
  // are a, 0xE9, 9 and _.
  char text[] = "a\xE9" "9_";
  EXPECT_EQ(osStrNextChar(text), text + 1);
  EXPECT_EQ(osStrPrevChar(text, text + 2), text + 1);
  EXPECT_EQ(osStrPrevChar(text, text), text);  // never steps before the start
  EXPECT_EQ(osStrCharSize(text + 1), 1);
  EXPECT_EQ(osStrIsLeadByte(text + 1), 0);

  EXPECT_NE(osStrIsAlnum(text), 0);
  EXPECT_EQ(osStrIsAlnum(text + 1), 0);  // a byte above 0x7F is safe to classify
  EXPECT_NE(osStrIsAlnum(text + 2), 0);
  EXPECT_EQ(osStrIsAlnum(text + 3), 0);

  char copy = 'x';
  EXPECT_EQ(osStrCopyChar(&copy, text + 2), &copy);
  EXPECT_EQ(copy, '9');
}

TEST(OsStrings, FindFirstAndLastCharacter) {
  char path[] = "C:\\VELMOR\\STACKS\\A.STK";
  const char separator = '\\';
  const char missing = '/';
  EXPECT_EQ(osStrFindChar(path, &separator), path + 2);
  // Backslashes sit at indexes 2, 9 and 16 of the path, so the first search stops at 2 and the
  // last at 16.
  EXPECT_EQ(osStrFindLastChar(path, &separator), path + 16);
  EXPECT_EQ(osStrFindChar(path, &missing), nullptr);
  EXPECT_EQ(osStrFindLastChar(path, &missing), nullptr);
}

}  // namespace
