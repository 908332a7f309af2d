/*
 * Unit tests for three pure parts of the file manager: which names a volume accepts, joining a
 * relative path to a share directory within the path length limit, and mapping Win32 error codes
 * to the manager's codes. Each test runs a table of cases and prints the failing input in its
 * message.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "file/file_state.h"

namespace vorlak::file {
namespace {

// Every other field stays zero; the file system name must fit the fixed field strcpy writes into.
MediumInfo Medium(const char* fileSystem, std::uint16_t maxNameLength) {
  MediumInfo medium{};
  std::strcpy(medium.fileSystem, fileSystem);
  medium.maxNameLength = maxNameLength;
  return medium;
}

TEST(FileNamingRules, ShortLongAndNtfsVolumesAcceptTheirOwnNames) {
  // A FAT volume with a name limit of 13 falls back to the 8.3 rule; the 256 limit allows long
  // names.
  const MediumInfo shortNames = Medium("FAT", 13);
  const MediumInfo longFat = Medium("FAT", 256);
  const MediumInfo ntfs = Medium("NTFS", 13);  // the file system decides, not the length
  struct Case {
    const char* name;
    // Expected result on the 8.3 volume; onLong holds for both long-name volumes.
    bool onShort;
    bool onLong;
  };
  // "12345678.123" just fits 8.3, while "123456789.12" has nine characters before the dot; names
  // ending in a dot or space fail everywhere.
  const Case cases[] = {
      {"readme.txt", true, true},      {"README", true, true},          {"longnames.txt", false, true},
      {"a.text", false, true},         {".profile", false, true},       {"a+b", false, true},
      {"a,b", false, true},            {"a;b=c", false, true},          {"[x]", false, true},
      {"my file.txt", true, true},    {"a.b.c", false, true},          {"x y", true, true},
      {"~$tmp!", true, true},          {"a`b", true, true},             {"\xE9t\xE9", true, true},
      {"a*b", false, false},           {"a?b", false, false},           {"a\"b", false, false},
      {"a|b", false, false},           {"a:b", false, false},           {"a<b>", false, false},
      {"a\\b", false, false},          {"a/b", false, false},           {"a\x7F", false, false},
      {"tab\there", false, false},     {"", false, false},              {"12345678.123", true, true},
      {"123456789.12", false, true},   {"name.", false, false},         {"name ", false, false},
      {"README.", false, false},       {"a\x01" "b", false, false},     {"\x1F", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidName(c.name, shortNames), c.onShort) << c.name;
    EXPECT_EQ(IsValidName(c.name, longFat), c.onLong) << c.name;
    EXPECT_EQ(IsValidName(c.name, ntfs), c.onLong) << c.name;
  }
}

TEST(FileShareDirectory, JoinedPathsStayWithinThePathLimit) {
  std::string joined;
  ASSERT_TRUE(JoinToShareDirectory("\\", "a.txt", &joined));
  EXPECT_EQ(joined, "\\a.txt");
  ASSERT_TRUE(JoinToShareDirectory("\\dir", "sub\\a.txt", &joined));
  EXPECT_EQ(joined, "\\dir\\sub\\a.txt");

  // dir(n) is a backslash followed by n - 1 'd' characters, a directory n characters long.
  const auto dir = [](std::size_t length) { return "\\" + std::string(length - 1, 'd'); };
  struct Case {
    std::string directory;
    std::string relative;
    bool fits;
  };
  const Case cases[] = {
      {dir(253), "x", true},  // 253 + separator + 1 = 255
      {dir(254), "x", false},
      {dir(201), std::string(53, 'r'), true},
      {dir(201), std::string(54, 'r'), false},
      {"\\", std::string(254, 'r'), true},
      {"\\", std::string(255, 'r'), false},
      {dir(255), std::string(255, 'r'), false},
  };
  for (const Case& c : cases) {
    // The sentinel shows that a refused join leaves the output unchanged.
    joined = "untouched";
    EXPECT_EQ(JoinToShareDirectory(c.directory, c.relative, &joined), c.fits)
        << c.directory.size() << " + " << c.relative.size();
    if (c.fits) {
      // The root directory "\\" contributes nothing of its own, since its backslash is the
      // separator.
      EXPECT_EQ(joined.size(), (c.directory == "\\" ? 0 : c.directory.size()) + 1 + c.relative.size());
      EXPECT_LE(joined.size(), kFileMaxPathText);
    } else {
      EXPECT_EQ(joined, "untouched");
    }
  }
}

TEST(FileWin32Errors, MapToTheManagersCodes) {
  // Several Win32 codes fold into one manager code, and 0 maps to 0; codes given as numbers are
  // checked like the named ones.
  const std::pair<DWORD, FileErr> cases[] = {
      {0, 0},
      {ERROR_FILE_NOT_FOUND, kFileErrNotFound},       {ERROR_NO_MORE_FILES, kFileErrNotFound},
      {ERROR_PATH_NOT_FOUND, kFileErrPathNotFound},   {ERROR_ACCESS_DENIED, kFileErrAccessDenied},
      {ERROR_DIR_NOT_EMPTY, kFileErrAccessDenied},    {ERROR_INVALID_ACCESS, kFileErrWrongKind},
      {ERROR_INVALID_DRIVE, kFileErrBadDrive},        {16, kFileErrInUse},
      {ERROR_WRITE_PROTECT, kFileErrWriteProtected},  {ERROR_NOT_READY, kFileErrMediumMissing},
      {34, kFileErrMediumMissing},                    {107, kFileErrMediumMissing},
      {ERROR_SHARING_VIOLATION, kFileErrSharing},     {ERROR_LOCK_VIOLATION, kFileErrSharing},
      {ERROR_HANDLE_EOF, kFileErrEndOfFile},          {39, kFileErrDiskFull},
      {ERROR_DISK_FULL, kFileErrDiskFull},            {ERROR_FILE_EXISTS, kFileErrExists},
      {ERROR_ALREADY_EXISTS, kFileErrExists},         {ERROR_DRIVE_LOCKED, kFileErrDriveLocked},
      {111, kFileErrBadPath},                         {ERROR_FILENAME_EXCED_RANGE, kFileErrBadPath},
      {ERROR_DIRECTORY, kFileErrBadName},             {ERROR_GEN_FAILURE, kFileErrSystem},
      {ERROR_INVALID_HANDLE, kFileErrSystem},
  };
  for (const auto& [win32, engine] : cases) EXPECT_EQ(MapWin32Error(win32), engine) << win32;
}

}  // namespace
}  // namespace vorlak::file
