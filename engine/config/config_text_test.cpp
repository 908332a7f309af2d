// Reading and editing configuration text.
#include "config/config_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlak::config {
namespace {

// A missing section and a missing key both give nullopt, so the cases below can't tell the two
// apart.
std::optional<std::string> Value(std::string_view text, const char* section, const char* key) {
  const ConfigText config(text);
  auto s = config.FindSection(section);
  if (!s) return std::nullopt;
  auto e = config.FindEntry(*s, key);
  if (!e) return std::nullopt;
  return std::string(e->value);
}

// EXPECT rather than ASSERT: on kNotFound the failure is reported, and the empty splice is still
// applied, which leaves the text as it was.
std::string Apply(std::string text, const char* section, const char* key, const char* value) {
  Splice splice;
  EXPECT_EQ(PlanSetString(text, section, key, value, splice), EditResult::kPlanned);
  text.replace(splice.position, splice.remove, splice.insert);
  return text;
}

// The cases below trace the grammar. "half" keeps its lone quote. "; x = 1" is a comment and "x 1"
// has no "=", so neither is an entry. "spaced key" keeps its inner blank and matches in any case.
// "mode" is missing from Main because Main ends at "[graphics]". "GRAPHICS" finds the first of the
// two sections that differ only in case.
TEST(ConfigTextRead, ValuesFollowTheGrammar) {
  const std::string text =
      "[Main]\r\n"
      "quoted = 'a b' \r\n"
      "half = 'a\r\n"
      "empty=\r\n"
      "  ; x = 1\r\n"
      "x 1\r\n"
      "\tspaced key\t = \t v w \t\r\n"
      "double = \"q\"\r\n"
      "[graphics]\r\n"
      "mode = first\r\n"
      "[Graphics]\r\n"
      "mode = second\r\n";
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Main", "quoted", "a b"},     {"Main", "half", "'a"},       {"Main", "empty", ""},
      {"Main", "; x", std::nullopt}, {"Main", "x", std::nullopt},  {"Main", "x 1", std::nullopt},
      {"MAIN", "SPACED KEY", "v w"}, {"Main", "double", "q"},      {"GRAPHICS", "mode", "first"},
      {"Main", "mode", std::nullopt}, {"Nowhere", "x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Value(text, c.section, c.key), c.value);
  }
}

TEST(ConfigTextRead, LineEndsOfEveryKindSeparateLines) {
  // Each kind of line end, a lone CR or LF included, must separate the four lines. Otherwise "[B]"
  // would be read as part of A's lines.
  for (const char* end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    const std::string text = std::string("[A]") + end + "k=1" + end + "[B]" + end + "k=2" + end;
    EXPECT_EQ(Value(text, "A", "k"), "1");
    EXPECT_EQ(Value(text, "B", "k"), "2");
  }
}

// "Graphics" must not match the start of "Graphics.Decompressors". Blanks inside the brackets
// belong to the name. The last line "k=v" has no line end and is still read.
TEST(ConfigTextRead, SectionNamesAreWholeNamesAndKeepInnerBlanks) {
  const std::string text = "[Graphics.Decompressors]\r\nA=x\r\nB=y\r\n[ Odd Name ]\r\nk=v";
  const ConfigText config(text);
  ASSERT_EQ(config.Sections().size(), 2u);
  EXPECT_FALSE(config.FindSection("Graphics"));
  auto list = config.FindSection("graphics.decompressors");
  ASSERT_TRUE(list);
  auto entries = config.Entries(*list);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "A");
  EXPECT_EQ(entries[1].value, "y");
  EXPECT_EQ(Value(text, " Odd Name ", "k"), "v");
}

// In the replace case the value starts right after "=", so the blank after "=" and the trailing
// blank leave with the old value: "key = old " becomes "key =new". The new key goes before ";
// note" because comments are not entries. The missing-section case gets its empty line from the
// text already ending in CR LF.
TEST(ConfigTextEdit, SettingAndRemoving) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"replace keeps key text and line end", "[S]\r\nkey = old \r\nz=1\r\n", "S", "KEY", "new",
       "[S]\r\nkey =new\r\nz=1\r\n"},
      {"new key after the last entry", "[S]\r\na=1\r\n; note\r\n[T]\r\n", "S", "b", "2",
       "[S]\r\na=1\r\nb=2\r\n; note\r\n[T]\r\n"},
      {"new key in an empty section", "[S]\r\n[T]\r\n", "s", "b", "2", "[S]\r\nb=2\r\n[T]\r\n"},
      {"new key after an unterminated last line", "[S]\r\na=1", "S", "b", "2", "[S]\r\na=1\r\nb=2\r\n"},
      {"missing section leaves one empty line", "[S]\r\na=1\r\n", "T", "b", "2",
       "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
      {"missing section in an empty text", "", "T", "b", "2", "[T]\r\nb=2\r\n"},
      {"value null removes the line", "[S]\r\na=1\r\nb=2\r\n", "S", "a", nullptr, "[S]\r\nb=2\r\n"},
      {"key null removes the section", "[S]\r\na=1\r\n[T]\r\nb=2\r\n", "S", nullptr, nullptr,
       "[T]\r\nb=2\r\n"},
      {"removing the last section leaves no trace", "[S]\r\na=1\r\n[T]\r\nb=2\r\n", "T", nullptr, nullptr,
       "[S]\r\na=1\r\n"},
      {"section null removes everything", "[S]\r\na=1\r\n", nullptr, nullptr, nullptr, ""},
      {"quotes are never added", "[S]\r\n", "S", "k", "'x'", "[S]\r\nk='x'\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Apply(c.before, c.section, c.key, c.value), c.after);
  }
}

// Each removal form, whether of a section, a key in a missing section, or a missing key, plans
// nothing.
TEST(ConfigTextEdit, RemovingWhatIsMissingIsNotFound) {
  Splice splice;
  const std::string text = "[S]\r\na=1\r\n";
  EXPECT_EQ(PlanSetString(text, "T", nullptr, nullptr, splice), EditResult::kNotFound);
  EXPECT_EQ(PlanSetString(text, "T", "a", nullptr, splice), EditResult::kNotFound);
  EXPECT_EQ(PlanSetString(text, "S", "b", nullptr, splice), EditResult::kNotFound);
}

// "Value" replaces the same bytes, so nothing changes. "VALUE" has the same length but different
// bytes. "Valu" differs in length, so no bytes need comparing.
TEST(ConfigTextEdit, OnlyTheSameBytesAreNoChangeLetterCaseCounts) {
  const std::string text = "[S]\r\nk=Value\r\n";
  Splice splice;
  ASSERT_EQ(PlanSetString(text, "S", "k", "Value", splice), EditResult::kPlanned);
  EXPECT_FALSE(SpliceChangesText(text, splice));
  ASSERT_EQ(PlanSetString(text, "S", "k", "VALUE", splice), EditResult::kPlanned);
  EXPECT_TRUE(SpliceChangesText(text, splice));
  ASSERT_EQ(PlanSetString(text, "S", "k", "Valu", splice), EditResult::kPlanned);
  EXPECT_TRUE(SpliceChangesText(text, splice));
  ASSERT_EQ(PlanSetString(text, "S", "k", "Other", splice), EditResult::kPlanned);
  EXPECT_TRUE(SpliceChangesText(text, splice));
}

}  // namespace
}  // namespace vorlak::config
