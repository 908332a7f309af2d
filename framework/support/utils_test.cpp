/*
 * Checks the support helpers (rectangle pinning, centring and fitting, case-blind text search and
 * comparison, name:value list parsing, 32-bit word packing and controller action names) against
 * expected results. The table-driven tests run every row through the helper and tag each failure
 * with the row's label or inputs, so the failing row can be read from the output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/controller_action_log.h"
#include "support/rect_utils.h"
#include "support/text_utils.h"
#include "support/word_utils.h"

namespace {

// Compares the four edges one by one, because the tests need an equality check for Rect.
bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The expected results: a rect smaller than the limit both ways is shifted inside it at the same
// size and gives 1. An equal width or height gives 0 and leaves the rect as it was. A rect larger
// both ways is shifted until it covers the limit and gives 1.
TEST(PinRect, MovesASmallerRectInsideAndALargerOneToCoverTheLimit) {
  const Rect limit{0, 0, 100, 100};
  struct Case {
    const char* what;
    Rect rect;
    std::int16_t result;
    Rect after;
  };
  // Worked rows: {-5,-5,5,5} moves by 5 on each axis to {0,0,10,10}. {10,-10,130,120} has its left
  // edge 10 inside the limit, so it moves left 10 to {0,-10,120,120}. {-10,-30,110,90} stops 10
  // short of the bottom, so it moves down 10.
  const Case cases[] = {
      {"above left", {-5, -5, 5, 5}, 1, {0, 0, 10, 10}},
      {"below right", {95, 98, 105, 108}, 1, {90, 90, 100, 100}},
      {"inside already", {20, 30, 40, 50}, 1, {20, 30, 40, 50}},
      {"same size", {0, 0, 100, 100}, 0, {0, 0, 100, 100}},
      {"same width", {-10, 5, 90, 20}, 0, {-10, 5, 90, 20}},
      {"wider but lower", {-10, 0, 110, 50}, 0, {-10, 0, 110, 50}},
      {"larger, short on the left", {10, -10, 130, 120}, 1, {0, -10, 120, 120}},
      {"larger, short at the bottom", {-10, -30, 110, 90}, 1, {-10, -20, 110, 100}},
  };
  for (const Case& c : cases) {
    // PinRect changes the rect through the pointer, so it works on a copy and the const table
    // stays as it is.
    Rect rect = c.rect;
    EXPECT_EQ(PinRect(&limit, &rect), c.result) << c.what;
    EXPECT_TRUE(Same(rect, c.after)) << c.what << ": " << rect.left << "," << rect.top << "," << rect.right << ","
                                     << rect.bottom;
  }
}

TEST(CenterRect, KeepsTheSizeAndCentresEachWayAsAsked) {
  const Rect screen{0, 0, 640, 480};
  Rect window{0, 0, 608, 436};
  // Horizontal only: (640 - 608) / 2 = 16 on each side, and top and bottom stay as they were. The
  // next call then centres vertically: (480 - 436) / 2 = 22.
  EXPECT_EQ(CenterRect(&screen, &window, 1, 0), 1);
  EXPECT_TRUE(Same(window, Rect{16, 0, 624, 436}));
  EXPECT_EQ(CenterRect(&screen, &window, 0, 1), 1);
  EXPECT_TRUE(Same(window, Rect{16, 22, 624, 458}));
  const Rect offset{100, 100, 200, 150};
  Rect small{0, 0, 10, 10};
  CenterRect(&offset, &small, 1, 1);
  // Centring works from the limit's own origin: 100 + (100 - 10) / 2 = 145 across and 100 + (50 -
  // 10) / 2 = 120 down.
  EXPECT_TRUE(Same(small, Rect{145, 120, 155, 130}));
}

TEST(RectFits, AnswersOnlyForARectSmallerOrLargerBothWays) {
  const Rect rect{0, 0, 100, 50};
  struct Case {
    Rect other;
    std::int16_t fits;
  };
  // RectFits gives 1 only when the other rect is strictly smaller on both axes, or strictly larger
  // on both. An equal side, or smaller one way and larger the other, gives 0.
  const Case cases[] = {
      {{10, 10, 20, 20}, 1},    {{-10, -10, 200, 100}, 1}, {{0, 0, 100, 50}, 0},
      {{0, 0, 100, 10}, 0},     {{0, 0, 10, 50}, 0},       {{0, 0, 200, 10}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectFits(&rect, &c.other), c.fits) << c.other.left << "," << c.other.top << "," << c.other.right << ","
                                                  << c.other.bottom;
  }
}

TEST(TextNoCase, FindsAndComparesWithoutRegardToCase) {
  const char* text = "The Dome of Velmor";
  // A match gives a pointer into the searched text at the match, not a copy. "dome" starts at
  // offset 4.
  EXPECT_EQ(FindTextNoCase(text, "dome"), text + 4);
  EXPECT_EQ(FindTextNoCase(text, "VELMOR"), text + 12);
  // An empty needle matches at the start. A needle that runs past the end of the text gives
  // nullptr.
  EXPECT_EQ(FindTextNoCase(text, ""), text);
  EXPECT_EQ(FindTextNoCase(text, "velmorx"), nullptr);
  EXPECT_EQ(FindTextNoCase("", "a"), nullptr);

  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  // The result is -1, 0 or 1, not a difference. A shorter prefix sorts first ("ab" before "ABC"),
  // and "Abb" sorts before "abc" because b comes before c once case is ignored.
  const Case cases[] = {
      {"abc", "ABC", 0}, {"abcd", "ABC", 1}, {"ab", "ABC", -1}, {"abd", "ABC", 1}, {"Abb", "abc", -1}, {"", "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareTextNoCase(c.a, c.b), c.result) << c.a << " / " << c.b;
}

TEST(ParseNameValue, WalksTheListPairByPair) {
  const char* text = "a:b|c:d";
  char name[16];
  char value[16];
  // Name and value come back upper-cased. The return value is the offset of the next pair: in
  // "a:b|c:d", 4 is the 'c' after the bar.
  const std::int32_t next = ParseNameValue(text, 0, name, sizeof name, value, sizeof value);
  EXPECT_STREQ(name, "A");
  EXPECT_STREQ(value, "B");
  EXPECT_EQ(next, 4);
  // The last pair gives kParseEnd instead of an offset, and it still fills name and value.
  EXPECT_EQ(ParseNameValue(text, next, name, sizeof name, value, sizeof value), kParseEnd);
  EXPECT_STREQ(name, "C");
  EXPECT_STREQ(value, "D");

  // A leading bar is skipped; a name without a value gives an empty one;
  // a trailing bar ends the list.
  EXPECT_EQ(ParseNameValue("|key:Value|", 0, name, sizeof name, value, sizeof value), kParseEnd);
  EXPECT_STREQ(name, "KEY");
  EXPECT_STREQ(value, "VALUE");
  EXPECT_EQ(ParseNameValue("lonely", 0, name, sizeof name, value, sizeof value), kParseEnd);
  EXPECT_STREQ(name, "LONELY");
  EXPECT_STREQ(value, "");

  // A negative offset and one past the end of the 7-character text are both rejected as bad
  // positions.
  EXPECT_EQ(ParseNameValue(text, -1, name, sizeof name, value, sizeof value), kParseBadPosition);
  EXPECT_EQ(ParseNameValue(text, 50, name, sizeof name, value, sizeof value), kParseBadPosition);
}

TEST(ParseNameValue, CopiesNoFurtherThanEachBuffer) {
  // Canaries after each buffer must survive a name and a value far longer
  // than the room given.
  struct Guarded {
    // A 4-byte text buffer holds 3 characters plus the terminator. Any overrun would land in the
    // canary straight after it.
    char text[4];
    char canary[4];
  };
  Guarded name{};
  Guarded value{};
  std::memcpy(name.canary, "!!!", 4);
  std::memcpy(value.canary, "???", 4);
  const std::string longName(300, 'n');
  const std::string longValue(300, 'v');
  const std::string text = longName + ":" + longValue + "|x:y";
  const std::int32_t next = ParseNameValue(text.c_str(), 0, name.text, sizeof name.text, value.text, sizeof value.text);
  EXPECT_STREQ(name.text, "NNN");
  EXPECT_STREQ(value.text, "VVV");
  EXPECT_STREQ(name.canary, "!!!");
  EXPECT_STREQ(value.canary, "???");
  // The returned offset skips past the 300-character name, the colon, the 300-character value and
  // the bar (601), landing on 'x' at 602. The truncated copies do not stop the walk.
  EXPECT_EQ(next, 602);
}

TEST(Words, SplitAndPackThirtyTwoBitValues) {
  EXPECT_EQ(HiWord(0x12345678u), 0x1234);
  EXPECT_EQ(LoWord(0x12345678u), 0x5678);
  // 0xFFFE read as a signed 16-bit value is -2.
  EXPECT_EQ(GetHighWord(0xFFFE0001u), -2);
  EXPECT_EQ(MakeLongHiLo(0xABCD, 0x0102), 0xABCD0102u);
  // x comes from the low half (0xFFF6, which is -10) and y from the high half (0x00C8, which is
  // 200).
  const Point point = PointFromLong(0x00C8FFF6u);
  EXPECT_EQ(point.x, -10);
  EXPECT_EQ(point.y, 200);
}

TEST(ControllerActionName, NamesTheKnownActionsAndNoOthers) {
  struct Case {
    std::int16_t action;
    const char* name;
  };
  // Codes between known names (7, 43) and codes out of range (0, -1) all give "undefined".
  const Case cases[] = {{1, "mcActionIdle"},       {8, "mcActionPlay"},          {25, "mcActionSetGrowBoxBounds"},
                        {44, "mcActionBadgeClick"}, {7, "undefined"},             {43, "undefined"},
                        {0, "undefined"},           {-1, "undefined"}};
  for (const Case& c : cases) EXPECT_STREQ(ControllerActionName(c.action), c.name) << c.action;
  EXPECT_EQ(NoAction(0, 8, 1, 0), 0);
}

}  // namespace
