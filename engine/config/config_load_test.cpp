// Loading settings files: the checks on their text, the default file, and
// reading a purged text again.
#include "config/config_test_support.h"

namespace vorlak::config::test_support {
namespace {

using ConfigLoad = ConfigTest;

// A file of exactly `size` bytes: a section, a key and padding in a comment.
std::string FileOfSize(std::size_t size) {
  // The fixed part is 11 bytes, so size must be at least 11; the rest is 'x' padding in the
  // comment after ';'.
  std::string text = "[S]\r\nk=v\r\n;";
  text.append(size - text.size(), 'x');
  return text;
}

// 65,535 bytes is the largest text accepted and one byte more gives kConfigErrTooLarge; a zero
// byte, or a Ctrl-Z anywhere but last, is refused, while an unmatched quote stays part of the
// value.
TEST_F(ConfigLoad, TheTextMustBePlainAndSmallerThan64K) {
  const struct {
    const char* name;
    std::string text;
    ConfigErr error;
  } cases[] = {
      {"final Ctrl-Z dropped", "[S]\r\nk=v\x1a", 0},
      {"Ctrl-Z inside", "[S]\r\nk=v\x1a\r\n", kConfigErrBadText},
      {"zero byte", std::string("[S]\r\nk=v\r\n\0", 11), kConfigErrBadText},
      {"unmatched quote", "[S]\r\nk='v\r\n", 0},
      {"65,535 bytes", FileOfSize(65535), 0},
      {"65,536 bytes", FileOfSize(65536), kConfigErrTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Restarting the manager drops every cached file, so each case reads its file afresh.
    configTerm();
    configInit();
    WriteFile(c.text);
    char buffer[8] = "";
    EXPECT_EQ(configGetString(&spec_, "S", "k", buffer, sizeof buffer, "dflt"), c.error);
    // A refused file gives the default "dflt"; an accepted one gives "v", or "'v" when its quote
    // is unmatched.
    EXPECT_STREQ(buffer, c.error == 0 ? (c.text.find('\'') != std::string::npos ? "'v" : "v") : "dflt");
  }
}

TEST_F(ConfigLoad, ATextOfJustALineEndIsEmpty) {
  WriteFile("\r\n");
  // A text of just "\r\n" counts as empty, so the new section starts the file with no blank line
  // before it.
  ASSERT_EQ(configSetString(&spec_, "New", "key", "1"), 0);
  EXPECT_EQ(ReadFile(), "[New]\r\nkey=1\r\n");
}

TEST_F(ConfigLoad, ThePurgedTextIsReadAgainFromTheFile) {
  WriteFile("[S]\r\nk=first\r\n");
  EXPECT_EQ(Get("S", "k"), "first");
  WriteFile("[S]\r\nk=second\r\n");
  // The second write goes around the manager, so the cached text still answers until memPurge
  // frees it and the next read loads the file again.
  EXPECT_EQ(Get("S", "k"), "first");  // cached
  memPurge(0x7FFFFFFF, 0);
  EXPECT_EQ(Get("S", "k"), "second");
  // A change after the purge starts from the file's text.
  memPurge(0x7FFFFFFF, 0);
  // The file changes after the purge, so the change is planned on the text read back from the
  // file, which keeps k=third.
  WriteFile("[S]\r\nk=third\r\n");
  ASSERT_EQ(configSetString(&spec_, "S", "other", "x"), 0);
  EXPECT_EQ(ReadFile(), "[S]\r\nk=third\r\nother=x\r\n");
}

TEST_F(ConfigLoad, TheDefaultFileIsVorlakW32WhenItExistsElseVorlakIni) {
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  const FileSpec ini(system, "VORLAK.INI");
  const FileSpec w32(system, "VORLAK.W32");
  for (const auto& [spec, text] : {std::pair{&ini, "[Timer]\r\nRate=ini\r\n"}, std::pair{&w32, "[Timer]\r\nRate=w32\r\n"}}) {
    ScopedFile file(fileOpen(*spec, kFileModeWrite | kFileModeOpenAlways));
    ASSERT_NE(file.get(), nullptr);
    ASSERT_EQ(vorlak::file::test_support::WriteText(file.get(), text), 0);
  }
  char buffer[8] = "";
  // With both files present VORLAK.W32 wins; configInit picks the default file again, so once it
  // is deleted the next init falls back to VORLAK.INI.
  configInit();
  EXPECT_EQ(configGetString(nullptr, "Timer", "Rate", buffer, sizeof buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "w32");

  ASSERT_EQ(fileDelete(w32), 0);
  configInit();
  EXPECT_EQ(configGetString(nullptr, "Timer", "Rate", buffer, sizeof buffer, nullptr), 0);
  EXPECT_STREQ(buffer, "ini");
  ASSERT_EQ(fileDelete(ini), 0);
}

}  // namespace
}  // namespace vorlak::config::test_support
