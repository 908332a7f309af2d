/*
 * Exercises tString's shared, reference-counted text: every kind of empty input, copying at
 * construction, sharing among copies, assignment and moves, joining, the length cut, and equality
 * with tStrings and C strings.
 */
#include "os/text/tstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The address every blockless tString returns, so tests can tell an empty result from an allocated
// block.
const char* SharedEmptyText() { return tString().GetText(); }

TEST(TString, EmptyInputGivesTheEmptyText) {
  struct Case {
    const char* name;
    const char* text;
    std::size_t length;
  } const cases[] = {
      {"null pointer", nullptr, tString::kToTerminator},
      {"null pointer with a length", nullptr, 5},
      {"empty text", "", tString::kToTerminator},
      {"length 0", "abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null text, an empty C string or a length of 0 all reach Join with zero bytes. Join then
    // allocates nothing, so GetText falls back to its single empty literal.
    const tString text(c.text, c.length);
    ASSERT_NE(text.GetText(), nullptr);
    EXPECT_STREQ(text.GetText(), "");
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(text.GetText(), SharedEmptyText());
  }
}

TEST(TString, KeepsItsOwnTerminatedCopy) {
  char source[] = "abcdef";
  const tString whole(source);
  const tString prefix(source, 3);
  // These changes come after construction. Join copied the bytes, so neither string sees the X,
  // and the prefix got its own zero after three bytes.
  source[0] = 'X';
  source[2] = 'X';

  EXPECT_STREQ(whole.GetText(), "abcdef");
  EXPECT_EQ(whole.GetLength(), 6);
  EXPECT_STREQ(prefix.GetText(), "abc");
  EXPECT_EQ(prefix.GetLength(), 3);
}

TEST(TString, CopiesShareTheTextAndOutliveTheOriginal) {
  auto original = std::make_unique<tString>("thread name");
  const char* text = original->GetText();

  // The three copies share the block, raising its count from 1 to 4. Dropping the original leaves
  // 3, and only the last pop frees the text.
  std::vector<tString> copies(3, *original);
  for (const tString& copy : copies) EXPECT_EQ(copy.GetText(), text);

  original.reset();
  while (!copies.empty()) {
    EXPECT_STREQ(copies.back().GetText(), "thread name");
    copies.pop_back();
  }
}

// A 16-bit count would wrap at 32,768 or 65,536 copies and free the text
// while copies still held it; the sanitizer build reports any such read.
TEST(TString, ManyCopiesNeverFreeTheTextEarly) {
  const tString original("shared");
  std::vector<tString> copies;
  // 70,000 copies push the count past 65,536. It then falls back to 2 before the first check and
  // to 1 after the clear.
  for (int i = 0; i < 70000; ++i) copies.push_back(original);

  while (copies.size() > 1) copies.pop_back();
  EXPECT_STREQ(copies.front().GetText(), "shared");
  copies.clear();
  EXPECT_STREQ(original.GetText(), "shared");
}

TEST(TString, AssignmentSharesAndReleases) {
  tString a("first");
  tString b("second");
  const char* secondText = b.GetText();

  // Assignment raises the count to 2 before Release drops it back to 1, so the block survives.
  a = a;  // self-assignment leaves the text alive
  EXPECT_STREQ(a.GetText(), "first");

  a = b;  // "first" is released; a now shares b's block
  EXPECT_EQ(a.GetText(), secondText);
  b = a;  // same block on both sides
  // Assigning an empty string releases b's hold; the block, now held only by a, stays alive.
  b = tString();
  EXPECT_STREQ(a.GetText(), "second");
  EXPECT_EQ(b.GetText(), SharedEmptyText());
}

TEST(TString, MovingHandsOverTheTextAndLeavesTheEmptyText) {
  tString source("moved");
  const char* text = source.GetText();

  tString constructed(std::move(source));
  EXPECT_EQ(constructed.GetText(), text);
  EXPECT_EQ(source.GetText(), SharedEmptyText());  // NOLINT(bugprone-use-after-move)

  tString assigned("old");
  assigned = std::move(constructed);
  EXPECT_EQ(assigned.GetText(), text);
  EXPECT_EQ(constructed.GetLength(), 0);  // NOLINT(bugprone-use-after-move)

  tString& self = assigned;
  // The this != &other guard keeps a self-move from releasing the text before taking it over.
  assigned = std::move(self);
  EXPECT_STREQ(assigned.GetText(), "moved");
}

TEST(TString, Concatenation) {
  struct Case {
    const char* left;
    const char* right;
    const char* expected;
  } const cases[] = {
      {"", "", ""},
      {"abc", "", "abc"},
      {"", "xyz", "xyz"},
      {"C:\\VELMOR", "\\STACKS", "C:\\VELMOR\\STACKS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " + " + c.right);
    const tString left(c.left);
    const tString right(c.right);
    const tString joined = left + right;
    EXPECT_STREQ(joined.GetText(), c.expected);
    EXPECT_EQ(joined.GetLength(), std::strlen(c.expected));
    // Two empty sides give Join a total of 0, so no block is made. With any bytes at all, Join
    // allocates a fresh block and never reuses either side's.
    if (*c.expected == '\0') {
      EXPECT_EQ(joined.GetText(), SharedEmptyText());
    } else {
      // Always a block of its own, even when one side is empty.
      EXPECT_NE(joined.GetText(), left.GetText());
      EXPECT_NE(joined.GetText(), right.GetText());
    }
  }
}

TEST(TString, TextsAreCutAtTheLengthLimit) {
  const std::string limit(tString::kMaxBytes, 'x');
  const std::string longer = limit + "yyyy";
  const std::string half(40000, 'h');
  const std::string otherHalf(40000, 'o');

  // Join cuts each part to what is left under kMaxBytes. 40,000 plus 40,000 keeps the first half
  // whole and only kMaxBytes - 40,000 bytes of the second. A full first side leaves 0 for the
  // second, so abc adds nothing.
  struct Case {
    const char* name;
    tString text;
    std::string expected;
  } const cases[] = {
      {"exactly the limit", tString(limit.c_str()), limit},
      {"measured past the limit", tString(longer.c_str()), limit},
      {"explicit length past the limit", tString(longer.c_str(), longer.size()), limit},
      {"joined past the limit", tString(half.c_str()) + tString(otherHalf.c_str()),
       half + otherHalf.substr(0, tString::kMaxBytes - half.size())},
      {"joined onto a full text", tString(limit.c_str()) + tString("abc"), limit},
      {"full text joined on", tString("abc") + tString(limit.c_str()),
       "abc" + limit.substr(0, tString::kMaxBytes - 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text.GetLength(), tString::kMaxBytes);
    EXPECT_EQ(std::strlen(c.text.GetText()), tString::kMaxBytes);
    EXPECT_EQ(std::string(c.text.GetText()), c.expected);
  }
}

TEST(TString, Equality) {
  const tString name("Lantern");
  EXPECT_TRUE(name == tString("Lantern"));
  EXPECT_TRUE(name == "Lantern");
  EXPECT_TRUE(tString() == "");
  EXPECT_TRUE(tString() == static_cast<const char*>(nullptr));
  EXPECT_FALSE(name == "lantern");
  EXPECT_FALSE(name == "Lanterns");
  EXPECT_FALSE(name == tString("Lant"));
  // Four bytes with an embedded zero differ from the two-byte C string by length, so no bytes are
  // compared.
  EXPECT_FALSE(tString("ab\0c", 4) == "ab");
}

}  // namespace
