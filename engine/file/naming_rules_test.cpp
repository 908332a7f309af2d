#include <gtest/gtest.h>

#include <cstring>

#include "file/file_state.h"

namespace vorlak::file {
namespace {

MediumInfo Medium(const char* fileSystem, std::uint16_t maxNameLength) {
  MediumInfo medium{};
  std::strcpy(medium.fileSystem, fileSystem);
  medium.maxNameLength = maxNameLength;
  return medium;
}

TEST(FileNamingRules, ShortLongAndNtfsVolumesAcceptTheirOwnNames) {
  const MediumInfo shortNames = Medium("FAT", 13);
  const MediumInfo longFat = Medium("FAT", 256);
  const MediumInfo ntfs = Medium("NTFS", 13);  // the file system decides, not the length
  struct Case {
    const char* name;
    bool onShort;
    bool onLong;
  };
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
      {"123456789.12", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidName(c.name, shortNames), c.onShort) << c.name;
    EXPECT_EQ(IsValidName(c.name, longFat), c.onLong) << c.name;
    EXPECT_EQ(IsValidName(c.name, ntfs), c.onLong) << c.name;
  }
}

TEST(FileWin32Errors, MapToTheManagersCodes) {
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
