// Moving a file over an existing one.
#include <sys/stat.h>

#include "kernel/files/files_test_support.h"

namespace platform::kernel::test {
namespace {

using FilesReplace = FileWorld;

// The target differs from the host file only in case, so it is found as existing. With no flags
// the call goes to MoveFileA, which refuses with ERROR_ALREADY_EXISTS.
TEST_F(FilesReplace, ReplacesAnExistingFileOnlyWhenAsked) {
  WriteHost("c/new.ini", "new");
  WriteHost("c/old.ini", "old");
  EXPECT_FALSE(MoveFileExA("C:\\new.ini", "C:\\OLD.INI", 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

  // The replacement keeps the host's lower-case name, because the target was matched to the
  // existing old.ini.
  ASSERT_TRUE(MoveFileExA("C:\\new.ini", "C:\\OLD.INI", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(HostExists("c/new.ini"));
  EXPECT_EQ(ReadHost("c/old.ini"), "new");

  // A missing target is a plain move.
  WriteHost("c/a.ini", "a");
  ASSERT_TRUE(MoveFileExA("C:\\a.ini", "C:\\b.ini", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHost("c/b.ini"), "a");
}

TEST_F(FilesReplace, RefusesTargetsThatMayNotBeReplaced) {
  WriteHost("c/new.ini", "new");
  WriteHost("c/locked.ini", "locked");
  chmod(Host("c/locked.ini").c_str(), 0444);
  WriteHost("c/folder/inside.txt", "x");
  // The handle shares only reading, which is why replacing open.ini is expected to fail as a
  // sharing violation.
  HANDLE open = CreateFileA("C:\\open.ini", GENERIC_READ, FILE_SHARE_READ, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);

  const struct {
    const char* target;
    DWORD error;
  } cases[] = {
      {"C:\\locked.ini", ERROR_ACCESS_DENIED},
      {"C:\\folder", ERROR_ACCESS_DENIED},
      {"C:\\open.ini", ERROR_SHARING_VIOLATION},
      {"D:\\new.ini", ERROR_WRITE_PROTECT},
  };
  // D:\new.ini must exist, otherwise MoveFileExA would take the plain-move path and never reach
  // PrepareChange's ERROR_WRITE_PROTECT.
  WriteHost("disc1/new.ini", "on the disc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // locked.ini (0444) lacks S_IWUSR and the folder is not a regular file, so both give
    // ERROR_ACCESS_DENIED.
    EXPECT_FALSE(MoveFileExA("C:\\new.ini", c.target, MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), c.error);
  }
  CloseHandle(open);
  // Every refused call leaves the source and each target as they were.
  EXPECT_EQ(ReadHost("c/new.ini"), "new");
  EXPECT_EQ(ReadHost("c/locked.ini"), "locked");
  EXPECT_EQ(ReadHost("disc1/new.ini"), "on the disc");
}

TEST_F(FilesReplace, AFileOfTheProgramFolderIsReplacedInTheOverlay) {
  WriteHost("c/app/game.cfg", "shipped");
  WriteHost("c/app/game.tmp", "saved");  // made by an earlier run, before the overlay
  // game.tmp exists only in the program's folder, so it is copied into the overlay as game.cfg and
  // then noted as removed.
  ASSERT_TRUE(MoveFileExA("C:\\app\\game.tmp", "C:\\app\\game.cfg", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadHost("overlay/game.cfg"), "saved");
  EXPECT_EQ(ReadHost("c/app/game.cfg"), "shipped");

  // Opening through the Windows name reads the overlay's copy, which hides the shipped file.
  HANDLE file = CreateFileA("C:\\app\\game.cfg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char text[8] = "";
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, text, sizeof text, &read, nullptr));
  EXPECT_EQ(std::string(text, read), "saved");
  CloseHandle(file);
}

}  // namespace
}  // namespace platform::kernel::test
