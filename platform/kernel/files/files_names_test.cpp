// Renaming, deleting, folders and attributes; the errno translation.
#include <cerrno>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/files_test_support.h"

namespace platform::kernel::test {
namespace {

using FilesNames = FileWorld;

TEST_F(FilesNames, MoveNeverReplacesAnExistingFile) {
  WriteHost("c/a.txt", "first");
  WriteHost("c/b.txt", "second");
  // B.TXT matches b.txt regardless of case, and that is a different object from a.txt, so the move
  // is refused and neither file changes.
  EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\B.TXT"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadHost("c/a.txt"), "first");
  EXPECT_EQ(ReadHost("c/b.txt"), "second");

  // "sub\.." is resolved in the path, so the missing sub folder does not matter and the target is
  // C:\c.txt.
  ASSERT_TRUE(MoveFileA("C:\\a.txt", "C:\\sub\\..\\c.txt"));
  EXPECT_FALSE(HostExists("c/a.txt"));
  EXPECT_EQ(ReadHost("c/c.txt"), "first");

  // a.txt was moved away, so the source is not found.
  EXPECT_FALSE(MoveFileA("C:\\a.txt", "C:\\d.txt"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The target's folder is missing, which is reported as path not found.
  EXPECT_FALSE(MoveFileA("C:\\c.txt", "C:\\nowhere\\d.txt"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FilesNames, MoveToADifferentCaseRenamesAndFoldersMoveWhole) {
  WriteHost("c/save/game.sav", "saved");
  // The target differs from the source only in case, so it is the same object and the move just
  // renames it.
  ASSERT_TRUE(MoveFileA("C:\\save\\game.sav", "C:\\save\\Game.SAV"));
  EXPECT_TRUE(HostExists("c/save/Game.SAV"));
  EXPECT_FALSE(HostExists("c/save/game.sav"));

  // The folder moves whole, contents included.
  ASSERT_TRUE(MoveFileA("C:\\SAVE", "C:\\saves"));
  EXPECT_EQ(ReadHost("c/saves/Game.SAV"), "saved");
}

TEST_F(FilesNames, FoldersAreMadeAndRemovedOnlyWhenThatMakesSense) {
  EXPECT_TRUE(CreateDirectoryA("C:\\games", nullptr));
  // The name matches the existing folder regardless of case.
  EXPECT_FALSE(CreateDirectoryA("C:\\GAMES", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryA("C:\\missing\\games", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // D: is refused for any change.
  EXPECT_FALSE(CreateDirectoryA("D:\\games", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_PROTECT);

  WriteHost("c/games/one.sav", "1");
  // The folder still holds one.sav.
  EXPECT_FALSE(RemoveDirectoryA("C:\\games"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  // Removing a file as a folder gives ERROR_DIRECTORY.
  EXPECT_FALSE(RemoveDirectoryA("C:\\games\\one.sav"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // Deleting a folder as a file gives ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileA("C:\\games"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  EXPECT_TRUE(DeleteFileA("C:\\Games\\ONE.sav"));
  EXPECT_FALSE(DeleteFileA("C:\\games\\one.sav"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(RemoveDirectoryA("C:\\games"));
  EXPECT_FALSE(HostExists("c/games"));
  // The folder is already gone, so its parent exists and the error is file not found.
  EXPECT_FALSE(RemoveDirectoryA("C:\\games"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FilesNames, AttributesTellFoldersReadOnlyFilesAndMissingOnes) {
  WriteHost("c/dir/file.txt", "x");
  WriteHost("disc1/movie.dat", "m");
  // A drive root is reported as a folder without a stat.
  EXPECT_EQ(GetFileAttributesA("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\DIR"), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\file.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesA("D:\\movie.dat"), FILE_ATTRIBUTE_READONLY) << "a disc cannot be written";

  // Only FILE_ATTRIBUTE_READONLY changes mode bits; the hidden flag is not kept, as the next check
  // shows.
  ASSERT_TRUE(SetFileAttributesA("C:\\dir\\file.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\file.txt"), FILE_ATTRIBUTE_READONLY);
  // The owner-write bit was cleared, so the delete is refused.
  EXPECT_FALSE(DeleteFileA("C:\\dir\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesA("C:\\dir\\file.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\file.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(DeleteFileA("C:\\dir\\file.txt"));

  // A missing file in an existing folder gives file not found; a missing folder on the way gives
  // path not found.
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileAttributesA("C:\\nodir\\file.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(SetFileAttributesA("C:\\nodir\\file.txt", 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ErrnoTranslation, EachLinuxErrorGivesTheWin32ErrorTheEngineExpects) {
  const struct {
    int errnoValue;
    DWORD win32Error;
  } cases[] = {
      {0, ERROR_SUCCESS},
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {EEXIST, ERROR_ALREADY_EXISTS},
      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
      {ENOSPC, ERROR_DISK_FULL},
      {EDQUOT, ERROR_DISK_FULL},
      {EROFS, ERROR_WRITE_PROTECT},
      {EBUSY, ERROR_SHARING_VIOLATION},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
      {ENOMEDIUM, ERROR_NOT_READY},
      {EXDEV, ERROR_NOT_SAME_DEVICE},
      {EBADF, ERROR_INVALID_HANDLE},
      {EIO, ERROR_GEN_FAILURE},
      {EPROTO, ERROR_NOT_SUPPORTED},  // no closer match
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Win32ErrorFromErrno(test.errnoValue), test.win32Error) << "errno " << test.errnoValue;
  }
  // FailWithErrno returns FALSE and sets the last error translated from the current errno.
  errno = ENOENT;
  EXPECT_FALSE(FailWithErrno());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel::test
