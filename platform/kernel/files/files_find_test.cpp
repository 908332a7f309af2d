// Listing folders with wildcards.
#include <string>
#include <vector>

#include "kernel/files/files_test_support.h"
#include "kernel/files/wildcard.h"

namespace platform::kernel::test {
namespace {

// The cases fix the matching rules. "*.*" also matches names without a dot, "*" may match an empty
// run ("m*p" matches "mp"), and a match must cover the whole name ("notes.txt.bak" fails "*.txt").
TEST(Wildcards, MatchAsTheOriginalWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*", "anything.txt", true},
      {"*.*", "readme", true},
      {"*.*", "a.b.c", true},
      {"*.txt", "NOTES.TXT", true},
      {"*.txt", "notes.txt.bak", false},
      {"*.TXT", "archive.tar.txt", true},
      {"readme.*", "README", true},
      {"readme.*", "readme.md", true},
      {"save?.sav", "SAVE1.SAV", true},
      {"save?.sav", "save.sav", true},  // "?" matches nothing before a dot
      {"save?.sav", "save12.sav", false},
      {"a??", "a", true},  // or at the end
      {"a??", "abcd", false},
      {"a?c", "a.c", false},  // but never the dot itself
      {"m*p.vlk", "map.vlk", true},
      {"m*p.vlk", "mp.vlk", true},
      {"m*p.vlk", "mop.vl", false},
      {"exact.dat", "EXACT.DAT", true},
      {"exact.dat", "exact.da", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
  };
  for (const auto& test : cases) {
    // The message names both sides so a failing case can be found in the table.
    EXPECT_EQ(MatchesWildcard(test.pattern, test.name), test.matches) << test.pattern << " vs " << test.name;
  }
}

// Test fixture with a helper that drains a search and records how it ended.
class FilesFind : public FileWorld {
 protected:
  // The names a search finds, in order; empty with the last error set when
  // the search fails.
  std::vector<std::string> Find(const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    // The error is read right after the failing FindNextFileA and before FindClose runs, so it is
    // that call's error.
    lastError_ = GetLastError();
    // Each search that opened must close successfully.
    EXPECT_TRUE(FindClose(search));
    return names;
  }
  DWORD lastError_ = 0;
};

TEST_F(FilesFind, FindsMatchingNamesWithoutRegardToCase) {
  WriteHost("c/docs/a.txt", "1");
  WriteHost("c/docs/B.Txt", "22");
  WriteHost("c/docs/c.doc", "333");
  WriteHost("c/docs/sub/d.txt", "4");
  // Names match without regard to case, and the subfolder's d.txt is not found because a search
  // never descends into subfolders.
  EXPECT_EQ(Find("C:\\DOCS\\*.TXT"), (std::vector<std::string>{"a.txt", "B.Txt"}));
  // A search that ran to its end leaves ERROR_NO_MORE_FILES as the last error.
  EXPECT_EQ(lastError_, ERROR_NO_MORE_FILES);
  // "*.*" matches "." and "..", which come first, and also the folder "sub".
  EXPECT_EQ(Find("c:/docs/*.*"), (std::vector<std::string>{".", "..", "a.txt", "B.Txt", "c.doc", "sub"}));
  // A pattern without wildcards returns the name as stored on disk, not as typed.
  EXPECT_EQ(Find("C:\\docs\\C.DOC"), (std::vector<std::string>{"c.doc"}));
  // A root lists no "." and "..".
  EXPECT_EQ(Find("C:\\*"), (std::vector<std::string>{"app", "docs"}));
}

TEST_F(FilesFind, EntriesCarrySizesAttributesAndTimes) {
  WriteHost("c/docs/B.Txt", "22");
  WriteHost("c/docs/sub/d.txt", "4");
  WIN32_FIND_DATAA data;
  ScopedHandle search(FindFirstFileA("C:\\docs\\b.txt", &data));
  ASSERT_TRUE(search.valid());
  // The two-byte file splits as low word 2 and high word 0. Owner write permission gives
  // FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(data.nFileSizeLow, 2u);
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // Times are counted from 1601: any file written now is past 2020 (0x01D5C000 in the high word).
  EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D5C000u);
  // A folder named exactly gives one entry marked DIRECTORY, named as on disk ("sub" for "SUB").
  ScopedHandle folder(FindFirstFileA("C:\\docs\\SUB", &data));
  ASSERT_TRUE(folder.valid());
  EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_STREQ(data.cFileName, "sub");
}

TEST_F(FilesFind, FailuresTellANameFromAFolderNotFound) {
  WriteHost("c/docs/a.txt", "1");
  WIN32_FIND_DATAA data;
  // An existing folder with no match gives ERROR_FILE_NOT_FOUND, while a missing folder gives
  // ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(FindFirstFileA("C:\\docs\\*.bmp", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA("C:\\nothing\\*.*", &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(FindFirstFileA("C:\\do*s\\*.*", &data), INVALID_HANDLE_VALUE) << "wildcards only in the last name";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);

  // A find handle is no file handle, nor the reverse.
  ScopedHandle file(CreateFileA("C:\\docs\\a.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  // FindClose checks the handle's type first, so the file handle stays open for ScopedHandle to
  // close.
  EXPECT_FALSE(FindClose(file.get()));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // FindNextFileA likewise refuses a handle that holds no search.
  EXPECT_FALSE(FindNextFileA(file.get(), &data));
  ScopedHandle search(FindFirstFileA("C:\\docs\\*", &data));
  DWORD got;
  // In the reverse direction, ReadFile refuses a search handle because it holds no file object.
  EXPECT_FALSE(ReadFile(search.get(), &data, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace platform::kernel::test
