// Reading and editing profile text in memory.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kernel/profiles/profile_text.h"

namespace platform::kernel {
namespace {

// Mixes CR LF and LF lines, ends without a line ending and repeats a section in other case, so one
// text exercises trimming, quoting, comments and lookups across duplicate sections.
const char* const kSample =
    "; settings\r\n"
    "top=outside any section\r\n"
    "[Component Manager 32]\r\n"
    "Debugging = 1 \r\n"
    "  Quoted=\"  two spaces  \"\r\n"
    "Single='x'\r\n"
    "Mismatched=\"x'\r\n"
    "; Commented=1\r\n"
    "NoEquals\r\n"
    "Empty=\r\n"
    "\r\n"
    "[ video 32 ]\n"
    "Optimize=RAW\n"
    "[component manager 32]\n"
    "debugging=2\n"
    "Later=3";

TEST(ProfileText, FindsValuesAsWritten) {
  const ProfileText text(kSample);
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  } cases[] = {
      {"Component Manager 32", "Debugging", "1"},  // the first section with the key wins
      {"COMPONENT MANAGER 32", "debugging", "1"},
      {"Component Manager 32", "Quoted", "  two spaces  "},
      {"Component Manager 32", "Single", "x"},
      {"Component Manager 32", "Mismatched", "\"x'"},
      {"Component Manager 32", "Commented", std::nullopt},
      {"Component Manager 32", "NoEquals", std::nullopt},
      {"Component Manager 32", "Empty", ""},
      {"Component Manager 32", "Later", "3"},  // from the second section of that name
      {"Video 32", "Optimize", "RAW"},        // blanks inside the brackets do not count
      {"Video 32", "Debugging", std::nullopt},
      {"", "top", std::nullopt},  // lines before the first section are in none
      {"Missing", "x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    // Find returns an optional, so the std::nullopt cases check that no value is found, which
    // differs from the empty value of "Empty=".
    EXPECT_EQ(text.Find(c.section, c.key), c.value);
  }
}

TEST(ProfileText, EveryKindOfLineEndingEndsALine) {
  // The same settings saved with CR LF, LF, lone CR and a mixture.
  for (const char* text : {"[s]\r\na=1\r\n[t]\r\nb=2\r\n", "[s]\na=1\n[t]\nb=2\n", "[s]\ra=1\r[t]\rb=2\r",
                           "[s]\ra=1\n[t]\r\nb=2", "\r\r[s]\r\r\na=1\n\r[t]\rb=2\r\r"}) {
    // PrintToString shows the CR and LF characters escaped when a case fails.
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    const ProfileText profile(text);
    // In the last text "\r\r", "\r\r\n" and "\n\r" make blank lines, which are neither sections
    // nor entries and do not disturb the lookups.
    EXPECT_EQ(profile.SectionNames(), (std::vector<std::string>{"s", "t"}));
    EXPECT_EQ(profile.Find("s", "a"), "1");
    EXPECT_EQ(profile.Find("t", "b"), "2");
    EXPECT_EQ(profile.Find("s", "b"), std::nullopt);
    EXPECT_EQ(profile.Text(), text);  // read and written back unchanged
  }
}

TEST(ProfileText, ListsSectionsAndKeysInFileOrder) {
  const ProfileText text(kSample);
  // Names come back trimmed but in their own case, one per section line, so the repeated section
  // appears twice.
  EXPECT_EQ(text.SectionNames(),
            (std::vector<std::string>{"Component Manager 32", "video 32", "component manager 32"}));
  // The lookup ignores case and gathers the keys of both sections; NoEquals, the commented key and
  // top, which precedes every section, are absent.
  EXPECT_EQ(text.KeyNames("component manager 32"),
            (std::vector<std::string>{"Debugging", "Quoted", "Single", "Mismatched", "Empty", "debugging", "Later"}));
  EXPECT_TRUE(text.KeyNames("none").empty());
}

// The expected texts show that every line Set adds ends in CR LF, whatever endings the file uses,
// while a replaced line keeps its own.
TEST(ProfileText, EditsChangeOnlyTheLinesTheyMust) {
  struct Case {
    const char* name;
    const char* before;
    // A captureless lambda converts to this pointer; the removal cases also check the returned
    // bool inside it.
    void (*edit)(ProfileText&);
    // Compared with the whole of Text(), so any change to a line the edit should not touch fails
    // the case.
    const char* after;
  } cases[] = {
      {"replace keeps the line's own ending", "[a]\nk=1\n[b]\nk=2",
       [](ProfileText& t) { t.Set("b", "K", "3"); }, "[a]\nk=1\n[b]\nK=3"},
      {"new key after the section's last entry, before its blank lines", "[a]\r\nx=1\r\n\r\n[b]\r\n",
       [](ProfileText& t) { t.Set("a", "y", "2"); }, "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\n"},
      {"new key in an empty section", "[a]\n[b]\n", [](ProfileText& t) { t.Set("a", "y", "2"); },
       "[a]\ny=2\r\n[b]\n"},
      {"new section at the end, after a last line without ending", "[a]\nx=1",
       [](ProfileText& t) { t.Set("Sound 32", "ActualRate", "22050"); }, "[a]\nx=1\r\n[Sound 32]\r\nActualRate=22050\r\n"},
      {"new section in an empty file", "", [](ProfileText& t) { t.Set("s", "k", "v"); }, "[s]\r\nk=v\r\n"},
      {"key removed from every section of the name", "[a]\nk=1\nj=2\n[b]\nk=3\n[A]\nk=4\n",
       [](ProfileText& t) { EXPECT_TRUE(t.RemoveKey("a", "K")); }, "[a]\nj=2\n[b]\nk=3\n[A]\n"},
      {"missing key removes nothing", "[a]\nk=1\n", [](ProfileText& t) { EXPECT_FALSE(t.RemoveKey("a", "j")); },
       "[a]\nk=1\n"},
      {"section removed with its comments, others kept", "; head\n[a]\nk=1\n; note\n[b]\nj=2\n",
       [](ProfileText& t) { EXPECT_TRUE(t.RemoveSection("A")); }, "; head\n[b]\nj=2\n"},
      {"every section of the name removed, in between kept", "[a]\nk=1\n[b]\nj=2\n[A]\nk=3\n[c]\n",
       [](ProfileText& t) { EXPECT_TRUE(t.RemoveSection("a")); }, "[b]\nj=2\n[c]\n"},
      {"lone CR endings: replace keeps the line's CR", "[a]\rk=1\r[b]\rk=2\r",
       [](ProfileText& t) { t.Set("a", "k", "9"); }, "[a]\rk=9\r[b]\rk=2\r"},
      {"lone CR endings: new key after the last entry", "[a]\rk=1\r[b]\r",
       [](ProfileText& t) { t.Set("a", "j", "2"); }, "[a]\rk=1\rj=2\r\n[b]\r"},
      {"lone CR endings: removal takes the line and its CR", "[a]\rk=1\rj=2\r",
       [](ProfileText& t) { EXPECT_TRUE(t.RemoveKey("a", "k")); }, "[a]\rj=2\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case parses its own text, so no edit carries over to the next.
    ProfileText text(c.before);
    c.edit(text);
    EXPECT_EQ(text.Text(), c.after);
  }
}

}  // namespace
}  // namespace platform::kernel
