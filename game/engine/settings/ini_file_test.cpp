// Profile files as the game reads and writes them: escapes, the longest
// value, typed reads, files made on first use, and the bad files a player's
// machine may hold.
#include <gtest/gtest.h>

#include <string>

#include "settings/game_strings.h"
#include "settings/ini_file.h"
#include "settings/system_info.h"
#include "testing/game_test_support.h"

namespace game {
namespace {

using test_support::ReportRecorder;

// Each test file is written to the host folder first, then opened through a FileSpec of its host
// path.
class IniFileTest : public test_support::EngineTest {
 protected:
  // The file at that host path, holding that text.
  AIniFile Holding(const std::string& name, const std::string& text) {
    folder_.WriteHost(name, text);
    return AIniFile(FileSpec(folder_.Host(name).c_str()));
  }
};

// Each stored value is read back through ReadString and must come out with its escapes applied.
TEST_F(IniFileTest, StringsHaveTheirEscapesApplied) {
  struct Case {
    const char* stored;
    const char* read;
  };
  const Case cases[] = {
      {"A\\nB\\o", "A\nB\xF8"},         {"\\\\n", "\\\n"},     // the first backslash escapes nothing
      {"C:\\games\\x", "C:\\games\\x"}, {"ends\\", "ends\\"},  // a backslash at the end is kept, and reading ends
      {"\\o\\o", "\xF8\xF8"},
  };
  // A file each: the configuration manager keeps what it read.
  int n = 0;
  // Each case uses a new file name, because the configuration manager would return what it cached
  // for a name it had already read.
  for (const Case& c : cases) {
    const AIniFile file =
        Holding("strings" + std::to_string(++n) + ".ini", std::string("[S]\r\nK = ") + c.stored + "\r\n");
    tString value;
    EXPECT_EQ(file.ReadString("S", "K", &value), 0) << c.stored;
    EXPECT_STREQ(value.GetText(), c.read) << c.stored;
  }
}

// kIniValueMax (1023) characters is the longest value that reads back whole. One more character
// makes the key read as missing.
TEST_F(IniFileTest, ALongestValueReadsWholeAndALongerOneIsMissingWithTheOutputLeftAlone) {
  const std::string longest(kIniValueMax, 'v');
  const AIniFile file = Holding("long.ini", "[S]\r\nFits = " + longest + "\r\nLonger = " + longest + "w\r\n");
  EXPECT_STREQ(file.GetString("S", "Fits").GetText(), longest.c_str());

  tString value("kept");
  // The 1024-character value fails as too large and leaves the output string as it was ("kept").
  EXPECT_EQ(file.ReadString("S", "Longer", &value), kConfigErrTooLarge);
  EXPECT_STREQ(value.GetText(), "kept");
  EXPECT_FALSE(file.HasString("S", "Longer"));
  // The Get form gives an empty string for the value that is too large.
  EXPECT_STREQ(file.GetString("S", "Longer").GetText(), "");
}

// Expected forms: "yes please", "1" and "OFF" read as booleans, while "maybe" does not. Hex, the
// lowest 32-bit value and leading-zero octal read as integers ("017" is 15), while "abc" does not.
// A missing value reads as false or 0, and Has reports false.
TEST_F(IniFileTest, BooleansAndIntegersReadTheirFormsAndAnythingElseIsMissing) {
  const AIniFile file = Holding("typed.ini",
                                "[T]\r\nYes = yes please\r\nOff = OFF\r\nOne = 1\r\nWord = maybe\r\n"
                                "Hex = 0x7FFFFFFF\r\nLow = -2147483648\r\nOctal = 017\r\nNone = abc\r\n");
  struct BoolCase {
    const char* key;
    bool has;
    bool value;
  };
  for (const BoolCase& c : {BoolCase{"Yes", true, true}, BoolCase{"Off", true, false}, BoolCase{"One", true, true},
                            BoolCase{"Word", false, false}, BoolCase{"Absent", false, false}}) {
    EXPECT_EQ(file.HasBool("T", c.key), c.has) << c.key;
    EXPECT_EQ(file.GetBool("T", c.key), c.value) << c.key;
  }
  struct IntCase {
    const char* key;
    bool has;
    std::int32_t value;
  };
  for (const IntCase& c : {IntCase{"Hex", true, 0x7FFFFFFF}, IntCase{"Low", true, INT32_MIN},
                           IntCase{"Octal", true, 15}, IntCase{"None", false, 0}, IntCase{"Absent", false, 0}}) {
    EXPECT_EQ(file.HasInt("T", c.key), c.has) << c.key;
    EXPECT_EQ(file.GetInt("T", c.key), c.value) << c.key;
  }
}

// Constructing over a missing path creates the file at once. Writes then add the section and the
// keys, and the text can be found on disk.
TEST_F(IniFileTest, AMissingFileIsMadeEmptyAndWritesAddSectionAndKey) {
  EXPECT_FALSE(folder_.HostExists("velmor.usr"));
  const AIniFile file(FileSpec(folder_.Host("velmor.usr").c_str()));
  EXPECT_TRUE(folder_.HostExists("velmor.usr"));
  EXPECT_FALSE(file.GetBool("Game", "WasSetUp"));
  EXPECT_EQ(file.WriteBool("Game", "WasSetUp", true), 0);
  EXPECT_EQ(file.WriteInt("Game", "Count", -7), 0);
  EXPECT_TRUE(file.GetBool("Game", "WasSetUp"));
  EXPECT_EQ(file.GetInt("Game", "Count"), -7);
  EXPECT_NE(folder_.ReadHost("velmor.usr").find("WasSetUp"), std::string::npos);
}

// Construction over a folder that does not exist throws FileErr. A failed SetPath returns nonzero
// and keeps the old path, so the next write still goes to kept.ini.
TEST_F(IniFileTest, AFileThatCanNeitherBeFoundNorMadeThrowsTheFileError) {
  EXPECT_THROW(AIniFile(FileSpec(folder_.Host("no/such/folder/velmor.usr").c_str())), FileErr);
  AIniFile file = Holding("kept.ini", "");
  EXPECT_NE(file.SetPath(FileSpec(folder_.Host("no/such/folder/other.ini").c_str())), 0);
  EXPECT_EQ(file.WriteString("S", "K", "still here"), 0);
  EXPECT_NE(folder_.ReadHost("kept.ini").find("still here"), std::string::npos) << "the old path is kept";
}

// A value too long to be read back, or one that would start lines of its
// own, is refused and reported; the file is left byte for byte.
TEST_F(IniFileTest, ValuesTheGameCouldNotReadBackAreRefusedAndTheFileLeftAsItWas) {
  const std::string text = "[Game]\r\nWasSetUp = true\r\n[Next]\r\nKey = 1\r\n";
  const AIniFile file = Holding("velmor.usr", text);
  ReportRecorder reports;
  // kIniValueMax + 1 = 1024 characters is one too many to read back, so the write is refused.
  const std::string tooLong(kIniValueMax + 1, 'x');
  EXPECT_EQ(file.WriteString("Game", "Name", tooLong.c_str()), kConfigErrTooLarge);
  // The line ends would start a line and a section of their own and could override [Next] Key, so
  // the write is refused as a bad value.
  EXPECT_EQ(file.WriteString("Game", "Name", "two\r\n[Next]\r\nKey = 2"), kConfigErrBadValue);
  // Each refused write is reported once: two refusals give two reports.
  EXPECT_EQ(reports.reports().size(), 2u);
  EXPECT_EQ(folder_.ReadHost("velmor.usr"), text);
  EXPECT_EQ(file.GetInt("Next", "Key"), 1);

  // Exactly kIniValueMax characters is accepted and reads back whole.
  const std::string longest(kIniValueMax, 'y');
  EXPECT_EQ(file.WriteString("Game", "Name", longest.c_str()), 0);
  EXPECT_STREQ(file.GetString("Game", "Name").GetText(), longest.c_str());
}

// Damaged files must still load. [S] Key must read as the expected value or 0, and a key under a
// section that is not there must read as missing.
TEST_F(IniFileTest, DamagedFilesGiveEmptyValuesNotACrash) {
  struct Case {
    const char* what;
    std::string text;
    std::int32_t key;  // what [S] Key reads as
  };
  const Case cases[] = {
      {"no section", "Key = 1\r\n", 0},
      {"a zero byte", std::string("[S]\r\nKey = 1\0b\r\n", 15), 0},
      {"an end-of-file mark inside", "[S]\r\nKey = 1\r\n\x1A trailing", 0},
      {"bytes that are not text in another key", "[S]\r\nOdd = \xFF\xFE\x01\r\nKey = 4\r\n", 4},
      {"the first of duplicate keys", "[S]\r\nKey = 1\r\nKey = 2\r\n[S]\r\nKey = 3\r\n", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    const AIniFile file = Holding("bad" + std::to_string(++n) + ".ini", c.text);
    EXPECT_EQ(file.GetInt("S", "Key"), c.key) << c.what;
    EXPECT_FALSE(file.HasString("Other", "Key")) << c.what;
  }
}

// Game strings read empty until a strings file is set, go through the same escapes as ReadString,
// and read empty again once the file is cleared.
TEST_F(IniFileTest, GameStringsComeFromTheProgramsSettingsWithTheirEscapes) {
  EXPECT_STREQ(GetGameString("GeneralStrings", "AppName").GetText(), "") << "no strings file yet";
  folder_.WriteHost("velmor.ini", "[GeneralStrings]\r\nAppName = Velmor\r\nUserRes = Kept.\\nAt 20\\o.\r\n");
  SetGameStringsFile(FileSpec(folder_.Host("velmor.ini").c_str()));
  EXPECT_STREQ(GetGameString("GeneralStrings", "AppName").GetText(), "Velmor");
  // The stored "\n" becomes a line feed and "\o" becomes the byte 0xF8.
  EXPECT_STREQ(GetGameString("GeneralStrings", "UserRes").GetText(), "Kept.\nAt 20\xF8.");
  EXPECT_STREQ(GetGameString("GeneralStrings", "NoSuchKey").GetText(), "");
  ClearGameStringsFile();
  EXPECT_STREQ(GetGameString("GeneralStrings", "AppName").GetText(), "");
}

TEST(SystemInfoTest, DisplayDepthsFromColourCounts) {
  struct Case {
    std::uint32_t colours;
    std::uint16_t depth;
  };
  // The counts come in pairs (0x8000 and 0x7FFF, 0x10000 and 0xFFFF, and so on) because the switch
  // accepts both for each depth. Counts outside the switch, 16 and 0x2000000, give 0.
  for (const Case& c : {Case{16, 0}, Case{256, 8}, Case{0x8000, 15}, Case{0x7FFF, 15}, Case{0x10000, 16},
                        Case{0xFFFF, 16}, Case{0x1000000, 24}, Case{0xFFFFFF, 24}, Case{0x2000000, 0}})
    EXPECT_EQ(DisplayDepthOfColours(c.colours), c.depth) << c.colours;
}

// A library below 2.1 is refused whatever the low word of its version.
TEST(SystemInfoTest, MovieLibraryVersionsBelowTwoPointOneAreRefused) {
  struct Case {
    DWORD high;
    DWORD low;
    bool current;
  };
  // Only the high dword decides: 2.1 and 3.0 pass with any low dword, while 2.0 and 1.9 fail even
  // with a nonzero low dword.
  for (const Case& c : {Case{0x00020001, 0, true}, Case{0x00020001, 42, true}, Case{0x00030000, 0, true},
                        Case{0x00020000, 0, false}, Case{0x00020000, 7, false}, Case{0x00010009, 0, false}}) {
    VS_FIXEDFILEINFO version{};
    version.dwProductVersionMS = c.high;
    version.dwProductVersionLS = c.low;
    EXPECT_EQ(IsMovieLibraryVersionCurrent(version), c.current) << std::hex << c.high << "." << c.low;
  }
}

TEST_F(IniFileTest, TheSystemsFactsComeFromTheEngine) {
  SystemInfo info;
  EXPECT_TRUE(info.HasWaveOut()) << "a headless run has the null device";
  // A request of 1 megabyte needs 0 bytes and always passes. 0xFFFFFFFF needs far more memory than
  // any test machine has.
  EXPECT_TRUE(info.HasEnoughMemory(1));
  EXPECT_FALSE(info.HasEnoughMemory(0xFFFFFFFFu));
  EXPECT_FALSE(info.IsMovieLibraryCurrent()) << "the movie library is not loaded here";
  const bool directDraw = info.IsDirectDrawEnabled();
  // The second call must give the same answer as the first, because the first reading is kept.
  EXPECT_EQ(info.IsDirectDrawEnabled(), directDraw);
}

}  // namespace
}  // namespace game
