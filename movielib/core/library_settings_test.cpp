// The settings the library reads when it is loaded: the region code from
// the Windows profile's language and the data-reference switch.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "library_settings.h"
#include "library_state.h"

namespace cincore::test_support {
namespace {

// Each code is the first position of its language in the table. "FrC" tests case, "fr" and "fran"
// the length rule, and "" an empty language.
TEST(LibrarySettings, RegionCodesByLanguage) {
  struct Case {
    const char* language;
    std::uint16_t code;
  } cases[] = {
      {"enu", 0}, {"fra", 1}, {"eng", 2}, {"deu", 3}, {"ita", 4},  {"nld", 5},  {"sve", 7},
      {"esn", 8}, {"dan", 9}, {"ptg", 10}, {"frc", 11}, {"FrC", 11}, {"nor", 12}, {"fin", 17},
      {"isl", 21}, {"xyz", 0}, {"", 0},     {"fr", 0},   {"fran", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(RegionCodeOf(c.language), c.code) << c.language;
}

// "nop" and "no " fail because the whole string must match "no", not just its start.
TEST(LibrarySettings, OnlyNoSwitchesDataReferencesOff) {
  for (const char* value : {"no", "NO", "nO"}) EXPECT_TRUE(IgnoresDataReferences(value)) << value;
  for (const char* value : {"yes", "n", "nop", "", "no "}) EXPECT_FALSE(IgnoresDataReferences(value)) << value;
}

class LoadSettings : public CoreWorld {};

TEST_F(LoadSettings, ValuesAreReadThroughFourByteBuffers) {
  struct Case {
    const char* winIni;
    const char* cvwIni;
    std::uint16_t region;
    bool ignoreDataReferences;
  } cases[] = {
      {nullptr, nullptr, 0, false},
      {"[intl]\r\nsLanguage=FRC\r\n", "[Override 32]\r\ndref=No\r\n", 11, true},
      // Only three characters come: "francais" reads as "fra", "nope" as "nop".
      {"[intl]\r\nsLanguage=francais\r\n", "[Override 32]\r\ndref=nope\r\n", 1, false},
      {"[intl]\r\nsLanguage=klingon\r\n", "[Override 32]\r\ndref=yes\r\n", 0, false},
  };
  // For each case, both INI files are removed and then only the given ones are written. The first
  // case, with neither file, falls back to the defaults "enu" and "yes", giving 0 and false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.winIni != nullptr ? c.winIni : "(none)");
    std::filesystem::remove(Host("c/WINDOWS/WIN.INI"));
    std::filesystem::remove(Host("c/WINDOWS/CVW.INI"));
    if (c.winIni != nullptr) WriteHost("c/WINDOWS/WIN.INI", c.winIni);
    if (c.cvwIni != nullptr) WriteHost("c/WINDOWS/CVW.INI", c.cvwIni);
    // The state is set to values the read must overwrite, region 99 and the opposite flag, so a
    // setting that was never stored shows up as a failure.
    Library().regionCode = 99;
    Library().ignoreDataReferences = !c.ignoreDataReferences;
    ReadLoadSettings();
    EXPECT_EQ(Library().regionCode, c.region);
    EXPECT_EQ(Library().ignoreDataReferences, c.ignoreDataReferences);
  }
}

}  // namespace
}  // namespace cincore::test_support
