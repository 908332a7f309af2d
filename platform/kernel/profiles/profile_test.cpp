// The profile calls on real files: where a bare name lives, buffer rules,
// numbers, and writes that keep the rest of the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kernel/files/files_test_support.h"
#include "platform/testing/files.h"
#include "win/kernel.h"

namespace platform::kernel::test {
namespace {

class Profiles : public FileWorld {
 protected:
  void SetUp() override {
    FileWorld::SetUp();
    std::filesystem::create_directories(Host("c/windows"));
    platform::test_hooks::UseWindowsFolder(Host("c/windows"));
  }
  void TearDown() override {
    platform::test_hooks::UseWindowsFolder("");
    FileWorld::TearDown();
  }

  std::string Get(const char* section, const char* key, const char* fallback, const char* file, DWORD size = 256) {
    std::string buffer(size, '#');
    const DWORD length = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, file);
    return buffer.substr(0, length);
  }
};

TEST_F(Profiles, ABareNameIsInTheWindowsDirectoryAPathIsWhereItSays) {
  WriteHost("c/windows/CVW.INI", "[Component Manager 32]\r\nDebugging=1\r\n");
  WriteHost("c/app/CVW.INI", "[Component Manager 32]\r\nDebugging=7\r\n");
  EXPECT_EQ(GetPrivateProfileIntA("Component Manager 32", "Debugging", 0, "CVW.INI"), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("Component Manager 32", "Debugging", 0, "C:\\app\\cvw.ini"), 7u);
  EXPECT_EQ(GetPrivateProfileIntA("Component Manager 32", "Debugging", 5, "NOSUCH.INI"), 5u);

  // The system's own profile is WIN.INI there; a value cut short answers
  // the bytes kept.
  WriteHost("c/windows/WIN.INI", "[intl]\r\nsLanguage=deutsch\r\n");
  char language[4] = {};
  EXPECT_EQ(GetProfileStringA("intl", "sLanguage", "enu", language, sizeof language), 3u);
  EXPECT_STREQ(language, "deu");

  ASSERT_TRUE(WritePrivateProfileStringA("Video 32", "Optimize", "RAW", "New.ini"));
  EXPECT_EQ(ReadHost("c/windows/New.ini"), "[Video 32]\r\nOptimize=RAW\r\n");
}

TEST_F(Profiles, NumbersAsTheOriginalReadsThem) {
  struct Case {
    const char* text;
    UINT value;
  } cases[] = {
      {"12", 12},         {"  12  ", 12},     {"-3", static_cast<UINT>(-3)}, {"+4", 4},      {"0x1F", 31},
      {"0X1f", 31},       {"12abc", 12},      {"abc", 0},                    {"", 0},        {"0x", 0},
      {"\"9\"", 9},       {"4294967295", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteHost("c/windows/n.ini", std::string("[s]\nk=") + c.text + "\n");
    EXPECT_EQ(GetPrivateProfileIntA("s", "k", 77, "n.ini"), c.value);
  }
  EXPECT_EQ(GetPrivateProfileIntA("s", "other", -2, "n.ini"), static_cast<UINT>(-2));
}

TEST_F(Profiles, StringsAndListsKeepToTheBuffer) {
  WriteHost("c/windows/s.ini", "[one]\na=hello\nb=x\n[two]\n");
  EXPECT_EQ(Get("one", "a", "d", "s.ini"), "hello");
  EXPECT_EQ(Get("one", "a", "d", "s.ini", 4), "hel");  // cut short: size - 1
  EXPECT_EQ(Get("one", "z", "dflt   ", "s.ini"), "dflt");
  EXPECT_EQ(Get("one", "z", nullptr, "s.ini"), "");
  EXPECT_EQ(Get(nullptr, nullptr, "d", "s.ini"), std::string("one\0two\0", 8));
  EXPECT_EQ(Get("one", nullptr, "d", "s.ini"), std::string("a\0b\0", 4));
  EXPECT_EQ(Get("two", nullptr, "d", "s.ini"), "");

  // A list that does not fit ends with two zeros and answers size - 2.
  char small[7];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", small, sizeof small, "s.ini"), 5u);
  EXPECT_EQ(std::string(small, sizeof small), std::string("one\0t\0\0", 7));
  EXPECT_EQ(GetPrivateProfileStringA("one", "a", "", small, 0, "s.ini"), 0u);
  EXPECT_EQ(small[0], 'o');  // a zero-sized buffer is not written
}

TEST_F(Profiles, ListsStayInsideEveryBufferSize) {
  // Sizes where the last name that fits ends right at size - 1 are the
  // edge: nothing of the next name fits, not even its first byte.
  WriteHost("c/windows/l.ini", "[one]\n[two]\n[three]\n");
  const std::string full("one\0two\0three\0", 14);
  constexpr std::size_t kGuard = 8;
  for (DWORD size = 1; size <= full.size() + 2; ++size) {
    SCOPED_TRACE(size);
    std::string buffer(size + kGuard, '#');
    const DWORD length = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), size, "l.ini");
    EXPECT_EQ(buffer.substr(size), std::string(kGuard, '#'));  // nothing past the buffer
    if (size > full.size()) {
      EXPECT_EQ(length, full.size());
      EXPECT_EQ(buffer.substr(0, full.size() + 1), full + '\0');
    } else if (size == 1) {
      EXPECT_EQ(length, 0u);
      EXPECT_EQ(buffer[0], '\0');
    } else {
      // Cut short: size - 2 bytes of the list, then two zeros.
      EXPECT_EQ(length, size - 2);
      EXPECT_EQ(buffer.substr(0, size - 2), full.substr(0, size - 2));
      EXPECT_EQ(buffer.substr(size - 2, 2), std::string(2, '\0'));
    }
  }
}

TEST_F(Profiles, WritesChangeOneLineAndKeepTheRest) {
  const std::string before = "; CVW settings\n[Sound 32]\nActualRate=11025\n\n[Video 32]\nOptimize=RAW\n";
  WriteHost("c/windows/CVW.INI", before);
  ASSERT_TRUE(WritePrivateProfileStringA("Sound 32", "ActualRate", "22050", "CVW.INI"));
  EXPECT_EQ(ReadHost("c/windows/CVW.INI"),
            "; CVW settings\n[Sound 32]\nActualRate=22050\n\n[Video 32]\nOptimize=RAW\n");
  ASSERT_TRUE(WritePrivateProfileStringA("Video 32", "Optimize", nullptr, "CVW.INI"));
  ASSERT_TRUE(WritePrivateProfileStringA("Sound 32", nullptr, nullptr, "CVW.INI"));
  EXPECT_EQ(ReadHost("c/windows/CVW.INI"), "; CVW settings\n[Video 32]\n");
  // Deleting what is not there succeeds and makes no file.
  EXPECT_TRUE(WritePrivateProfileStringA("x", "y", nullptr, "NONE.INI"));
  EXPECT_FALSE(HostExists("c/windows/NONE.INI"));
  EXPECT_FALSE(HostExists("c/windows/CVW.INI.new"));
}

TEST_F(Profiles, AFailedWriteLeavesTheOldFileWhole) {
  WriteHost("c/cfg/set.ini", "[a]\nk=1\n");
  // A folder where the new text would be written makes the write fail half-way.
  std::filesystem::create_directories(Host("c/cfg/set.ini.new"));
  EXPECT_FALSE(WritePrivateProfileStringA("a", "k", "2", "C:\\cfg\\set.ini"));
  EXPECT_EQ(ReadHost("c/cfg/set.ini"), "[a]\nk=1\n");
}

TEST_F(Profiles, WritersOnSeveralThreadsLoseNoKey) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([t] {
      for (int i = 0; i < 20; ++i) {
        const std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
        WritePrivateProfileStringA("s", key.c_str(), "v", "many.ini");
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  char keys[4096];
  const DWORD length = GetPrivateProfileStringA("s", nullptr, "", keys, sizeof keys, "many.ini");
  int count = 0;
  for (DWORD at = 0; at < length; at += static_cast<DWORD>(std::strlen(keys + at)) + 1) ++count;
  EXPECT_EQ(count, 80);
}

}  // namespace
}  // namespace platform::kernel::test
