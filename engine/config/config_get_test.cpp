// Reading settings through the manager: the buffer rules, the list forms,
// booleans and integers.
#include <cstring>

#include "config/config_test_support.h"

namespace vorlak::config::test_support {
namespace {

using ConfigGet = ConfigTest;

// The size counts the terminating zero: "abcdef" is 6 characters, so a size of 7 holds it whole,
// while a size of 6 keeps 5 characters plus the zero and reports kConfigErrTooLarge, which also
// becomes the last error.
TEST_F(ConfigGet, AValueFillsTheBufferToSizeMinusOneAndNoFurther) {
  WriteFile("[Main]\r\nname = abcdef\r\n");
  char buffer[8];
  // Filling with '#' first shows which bytes a call wrote; any byte still '#' was left untouched.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(configGetString(&spec_, "main", "NAME", buffer, 7, "default"), 0);
  EXPECT_STREQ(buffer, "abcdef");

  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(configGetString(&spec_, "Main", "name", buffer, 6, "default"), kConfigErrTooLarge);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(configGetError(), kConfigErrTooLarge);

  std::memset(buffer, '#', sizeof buffer);
  // With a size of zero nothing may be written: a present value and the section list report
  // kConfigErrTooLarge, a missing entry kConfigErrNoEntry, and the check after shows all 8 bytes
  // still '#'.
  EXPECT_EQ(configGetString(&spec_, "Main", "name", buffer, 0, "default"), kConfigErrTooLarge);
  EXPECT_EQ(configGetString(&spec_, "Main", "missing", buffer, 0, "default"), kConfigErrNoEntry);
  EXPECT_EQ(configGetString(&spec_, nullptr, nullptr, buffer, 0, nullptr), kConfigErrTooLarge);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(8, '#'));
}

TEST_F(ConfigGet, AMissingEntryOrFileGivesTheDefaultCutToFit) {
  WriteFile("[Main]\r\nname = abc\r\n");
  // Each case reads into a 6-byte buffer, so a default is cut to 5 characters ("fallback" becomes
  // "fallb"); a missing section, even when listing its keys with a null key, also gives the
  // default, and a null default gives an empty string.
  const struct {
    const FileSpec* file;
    const char* section;
    const char* key;
    const char* defaultValue;
    ConfigErr error;
    const char* expected;
  } cases[] = {
      {&spec_, "Main", "other", "fallback", kConfigErrNoEntry, "fallb"},
      {&spec_, "Other", "name", "fb", kConfigErrNoEntry, "fb"},
      {&spec_, "Other", nullptr, "fb", kConfigErrNoEntry, "fb"},
      {&spec_, "Main", "other", nullptr, kConfigErrNoEntry, ""},
  };
  for (const auto& c : cases) {
    // The key may be null, so it is spelled out for the trace rather than handed to std::string.
    SCOPED_TRACE(std::string(c.section) + "/" + (c.key != nullptr ? c.key : "(null)"));
    char buffer[6] = "#####";
    EXPECT_EQ(configGetString(c.file, c.section, c.key, buffer, sizeof buffer, c.defaultValue), c.error);
    EXPECT_STREQ(buffer, c.expected);
  }
  // A file that cannot be found gives kConfigErrNotFound rather than kConfigErrNoEntry, yet still
  // fills in the default.
  const FileSpec missing("R:\\MISSING.INI");
  char buffer[16] = "";
  EXPECT_EQ(configGetString(&missing, "Main", "name", buffer, sizeof buffer, "fallback"), kConfigErrNotFound);
  EXPECT_STREQ(buffer, "fallback");
}

TEST_F(ConfigGet, ListsEndWithTwoZerosAndStopAtTheFirstNameThatDoesNotFit) {
  // Three sections, one with no keys and one with a dot in its name, plus a key behind ';' in
  // [One] that must not be listed.
  WriteFile("[One]\r\nalpha=1\r\nbeta=2\r\n; gamma=3\r\n[Graphics.Decompressors]\r\n[Three]\r\n");
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  // A null section lists the section names; a named section with a null key lists its keys, and
  // the name matches without regard to case ("one").
  ASSERT_EQ(configGetString(&spec_, nullptr, nullptr, buffer, sizeof buffer, nullptr), 0);
  // The list is 34 bytes: "One", "Graphics.Decompressors" and "Three" each end in a zero and one
  // more zero closes the list, and the two '#' after it show that nothing further was written.
  EXPECT_EQ(std::string(buffer, 36), std::string("One\0Graphics.Decompressors\0Three\0\0", 34) + "##");
  ASSERT_EQ(configGetString(&spec_, "one", nullptr, buffer, sizeof buffer, nullptr), 0);
  EXPECT_EQ(ListOf(buffer), "alpha|beta");

  // "alpha\0" and "beta" with two zeros need 12 bytes.
  const struct {
    std::uint32_t size;
    ConfigErr error;
    const char* names;
  } cases[] = {{12, 0, "alpha|beta"}, {11, kConfigErrTooLarge, "alpha"}, {7, kConfigErrTooLarge, "alpha"},
               {6, kConfigErrTooLarge, ""}, {1, kConfigErrTooLarge, ""}};
  // With 11 bytes "alpha\0" (6) fits but "beta\0" plus the final zero (6 more) does not, so the
  // list stops after alpha; 7 bytes still hold alpha and both zeros, while at 6 or fewer alpha no
  // longer fits with its final zero and the list is empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(configGetString(&spec_, "One", nullptr, buffer, c.size, nullptr), c.error);
    EXPECT_EQ(ListOf(buffer), c.names);
    // The byte at index size must still be '#', so no size is overrun, not even by the list's
    // final zeros.
    EXPECT_EQ(buffer[c.size], '#');
  }
  // A section with no keys lists as just two zeros; the third byte stays '#'.
  WriteHost("ram/EMPTY.INI", "[Empty]\r\n");
  const FileSpec empty("R:\\EMPTY.INI");
  std::memset(buffer, '#', sizeof buffer);
  ASSERT_EQ(configGetString(&empty, "Empty", nullptr, buffer, sizeof buffer, nullptr), 0);
  EXPECT_EQ(std::string(buffer, 3), std::string("\0\0#", 3));
}

// "Yes please" and "true" followed by 100 more characters read as 1, "off" and "0" as 0; "2", an
// empty value and a missing key report an error, which also becomes the last error, and leave the
// 7 in place.
TEST_F(ConfigGet, BooleansReadTheStartOfTheValue) {
  WriteFile("[B]\r\nplease = Yes please\r\non = ON\r\noff = off\r\nzero = 0\r\ntwo = 2\r\nempty =\r\n"
            "long = true" + std::string(100, 'x') + "\r\n");
  const struct {
    const char* key;
    ConfigErr error;
    std::uint16_t value;
  } cases[] = {{"please", 0, 1}, {"on", 0, 1},     {"off", 0, 0},   {"zero", 0, 0}, {"long", 0, 1},
               {"two", kConfigErrBadValue, 7}, {"empty", kConfigErrBadValue, 7}, {"none", kConfigErrNoEntry, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::uint16_t value = 7;
    EXPECT_EQ(configGetBool(&spec_, "B", c.key, &value), c.error);
    EXPECT_EQ(configGetError(), c.error);
    EXPECT_EQ(value, c.value);
  }
}

// A leading 0x means hex and a leading 0 octal, reading stops at the first non-digit ("12abc"
// gives 12), and quotes around the number are allowed; a value outside minimum and maximum (0x20
// is 32, above 31), one with no digits, or one beyond 32 bits reports kConfigErrBadValue and
// leaves 77 untouched.
TEST_F(ConfigGet, IntegersAreDecimalOctalOrHexadecimalWithinTheRange) {
  WriteFile("[N]\r\nhex = 0x20\r\noctal = 010\r\ntrailing = 12abc\r\nnegative = -5\r\nwords = abc\r\n"
            "huge = 99999999999999999999\r\nquoted = '42'\r\n");
  const struct {
    const char* key;
    std::int32_t minimum, maximum;
    ConfigErr error;
    std::int32_t value;
  } cases[] = {
      {"hex", 0, 100, 0, 32},       {"octal", 0, 100, 0, 8},
      {"trailing", 0, 100, 0, 12},  {"negative", -5, 5, 0, -5},
      {"quoted", 0, 100, 0, 42},    {"negative", -4, 5, kConfigErrBadValue, 77},
      {"hex", 0, 31, kConfigErrBadValue, 77},  {"words", -100, 100, kConfigErrBadValue, 77},
      {"huge", INT32_MIN, INT32_MAX, kConfigErrBadValue, 77}, {"none", 0, 1, kConfigErrNoEntry, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    std::int32_t value = 77;
    EXPECT_EQ(configGetInt(&spec_, "N", c.key, &value, c.minimum, c.maximum), c.error);
    EXPECT_EQ(value, c.value);
  }
}

}  // namespace
}  // namespace vorlak::config::test_support
