/*
 * Tests the file manager's path calls on the RAM drive R:, whose contents sit in the host folder
 * "ram": creating, renaming, replacing and deleting, setting and enumerating the current
 * directory, and measuring sizes. Each test lays out host files with WriteHost or WriteSparseHost,
 * calls the manager with "R:\\…" FileSpecs, then checks the returned codes and the host tree
 * through ReadHost and HostExists. The FileManagerTest fixture is reused unchanged under its own
 * name.
 */
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "file/file_test_support.h"

namespace vorlak::file::test_support {
namespace {

using FilePathsTest = FileManagerTest;

// A folder and a file at the same path clash both ways. Creating what is already there gives
// kFileErrExists, and asking for the other kind gives kFileErrWrongKind.
TEST_F(FilePathsTest, CreateChecksWhatIsThere) {
  const FileSpec folder("R:\\folder");
  EXPECT_EQ(fileCheckPath(folder), kFileErrNotFound);
  EXPECT_EQ(fileCreate(folder, kFileCreateDirectory), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Host("ram/folder")));
  EXPECT_EQ(fileCheckPath(folder), 0);
  EXPECT_EQ(fileCreate(folder, kFileCreateDirectory), kFileErrExists);
  EXPECT_EQ(fileCreate(folder, kFileCreateFile), kFileErrWrongKind);

  const FileSpec file(folder, "new.txt");
  // Flags of 0 make a plain, empty file.
  EXPECT_EQ(fileCreate(file, 0), 0);
  EXPECT_EQ(ReadHost("ram/folder/new.txt"), "");
  EXPECT_EQ(fileCreate(file, kFileCreateFile), kFileErrExists);
  EXPECT_EQ(fileCreate(file, kFileCreateDirectory), kFileErrWrongKind);
  // A missing parent folder is kFileErrPathNotFound, not kFileErrNotFound, which is kept for a
  // missing last name.
  EXPECT_EQ(fileCreate(FileSpec("R:\\missing\\x"), 0), kFileErrPathNotFound);
  // A default-built FileSpec names no path at all, so it is refused as a bad path.
  EXPECT_EQ(fileCreate(FileSpec(), 0), kFileErrBadPath);
  // The drive root always checks as present.
  EXPECT_EQ(fileCheckPath(FileSpec("R:\\")), 0);
}

// Rename takes a bare new name in the same folder. It refuses, with kFileErrBadName, a wildcard,
// an empty name, a trailing dot or space, and a control character.
TEST_F(FilePathsTest, RenameKeepsToItsDirectoryAndItsRules) {
  WriteHost("ram/d/old.txt", "text");
  WriteHost("ram/d/taken.txt", "");
  const FileSpec old("R:\\d\\old.txt");
  EXPECT_EQ(fileRename(old, "bad*name"), kFileErrBadName);
  EXPECT_EQ(fileRename(old, ""), kFileErrBadName);
  EXPECT_EQ(fileRename(old, "trailing."), kFileErrBadName);
  EXPECT_EQ(fileRename(old, "trailing "), kFileErrBadName);
  EXPECT_EQ(fileRename(old, "bell\a"), kFileErrBadName);
  // An existing name is never overwritten by a rename.
  EXPECT_EQ(fileRename(old, "taken.txt"), kFileErrExists);
  EXPECT_EQ(fileRename(FileSpec("R:\\d\\none.txt"), "x.txt"), kFileErrNotFound);
  {
    // The ScopedFile keeps the file open until the block ends, so the rename after the block
    // succeeds.
    ScopedFile open(fileOpen(old, kFileModeRead));
    ASSERT_NE(open.get(), nullptr);
    EXPECT_EQ(fileRename(old, "new.txt"), kFileErrInUse);
  }
  EXPECT_EQ(fileRename(old, "new.txt"), 0);
  EXPECT_FALSE(HostExists("ram/d/old.txt"));
  EXPECT_EQ(ReadHost("ram/d/new.txt"), "text");

  const FileSpec readOnly("R:\\d\\ro.txt");
  // A file created with kFileCreateReadOnly cannot be renamed.
  ASSERT_EQ(fileCreate(readOnly, kFileCreateReadOnly), 0);
  EXPECT_EQ(fileRename(readOnly, "rw.txt"), kFileErrAccessDenied);
}

TEST_F(FilePathsTest, ReplaceTakesTheTargetsPlaceInOneStep) {
  WriteHost("ram/d/new.tmp", "new");
  WriteHost("ram/d/settings.ini", "old");
  // The replacement's contents land under the target's name and the replacement's own name is
  // gone.
  EXPECT_EQ(fileReplace(FileSpec("R:\\d\\new.tmp"), FileSpec("R:\\d\\settings.ini")), 0);
  EXPECT_EQ(ReadHost("ram/d/settings.ini"), "new");
  EXPECT_FALSE(HostExists("ram/d/new.tmp"));
  // A missing target is simply made; a missing replacement changes nothing.
  WriteHost("ram/d/a.tmp", "a");
  EXPECT_EQ(fileReplace(FileSpec("R:\\d\\a.tmp"), FileSpec("R:\\d\\fresh.ini")), 0);
  EXPECT_EQ(ReadHost("ram/d/fresh.ini"), "a");
  // A missing replacement fails before the target is touched, as the next line checks.
  EXPECT_EQ(fileReplace(FileSpec("R:\\d\\none.tmp"), FileSpec("R:\\d\\fresh.ini")), kFileErrNotFound);
  EXPECT_EQ(ReadHost("ram/d/fresh.ini"), "a");
}

TEST_F(FilePathsTest, DeleteRefusesWhatIsInUse) {
  WriteHost("ram/d/f.txt", "x");
  WriteHost("ram/dd/g.txt", "y");
  std::filesystem::create_directories(Host("ram/empty"));
  const FileSpec file("R:\\d\\f.txt");
  {
    ScopedFile open(fileOpen(file, kFileModeRead));
    ASSERT_NE(open.get(), nullptr);
    EXPECT_EQ(fileDelete(file), kFileErrInUse);
    // A folder holding an open file counts as in use too.
    EXPECT_EQ(fileDelete(FileSpec("R:\\d")), kFileErrInUse);
  }
  EXPECT_EQ(fileDelete(file), 0);
  EXPECT_FALSE(HostExists("ram/d/f.txt"));
  {
    ScopedFile open(fileOpen(FileSpec("R:\\dd\\g.txt"), kFileModeRead));
    ASSERT_NE(open.get(), nullptr);
    // A folder whose name merely begins the same does not hold the open file.
    EXPECT_EQ(fileDelete(FileSpec("R:\\d")), 0);
    // "dd" does hold the open g.txt, so it is in use.
    EXPECT_EQ(fileDelete(FileSpec("R:\\dd")), kFileErrInUse);
  }
  EXPECT_EQ(fileDelete(FileSpec("R:\\dd")), kFileErrAccessDenied);  // not empty
  // "d" was already deleted inside the block above.
  EXPECT_EQ(fileDelete(FileSpec("R:\\d")), kFileErrNotFound);
  ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\empty")), 0);
  // The current directory is in use, and so is the root above it.
  EXPECT_EQ(fileDelete(FileSpec("R:\\empty")), kFileErrInUse);
  EXPECT_EQ(fileDelete(FileSpec("R:\\")), kFileErrInUse);
}

// Enumeration lists only the current directory's direct entries, files and folders separately.
// Nested entries such as sub\c.txt never appear, and the expected vectors fix the order.
TEST_F(FilePathsTest, CurrentDirectoryIsWalkedAndMeasured) {
  WriteHost("ram/top/a.txt", "12345");
  WriteHost("ram/top/b.txt", "123");
  WriteHost("ram/top/sub/c.txt", "1234567");
  WriteHost("ram/top/sub/deeper/d.txt", "1");
  std::filesystem::create_directories(Host("ram/top/empty"));
  const FileSpec top("R:\\top");
  // Only a folder can become the current directory.
  EXPECT_EQ(fileSetCurrentDirectory(FileSpec("R:\\top\\a.txt")), kFileErrWrongKind);
  ASSERT_EQ(fileSetCurrentDirectory(top), 0);

  std::vector<std::string> names;
  auto collect = [](const char* name, void* data) {
    static_cast<std::vector<std::string>*>(data)->push_back(name);
    return 0;
  };
  ASSERT_EQ(fileEnumFiles(collect, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  names.clear();
  ASSERT_EQ(fileEnumDirectories(collect, &names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "sub"}));

  int calls = 0;
  // The callback returns 1 on its first call. Any nonzero return ends the walk there, yet the
  // enumeration itself still reports 0.
  auto stopAtFirst = [](const char*, void* data) { return ++*static_cast<int*>(data); };
  EXPECT_EQ(fileEnumFiles(stopAtFirst, &calls), 0);
  EXPECT_EQ(calls, 1);
  // An exception thrown by the callback is caught and reported as kErrCallbackRaised rather than
  // passed on.
  auto raise = [](const char*, void*) -> int { throw std::runtime_error("client failure"); };
  EXPECT_EQ(fileEnumDirectories(raise, nullptr), kErrCallbackRaised);

  EXPECT_EQ(fileGetPathSize(FileSpec("R:\\top\\a.txt")), 5);
  // A folder's size adds every file at every depth: 5 + 3 + 7 + 1 = 16. The root gives the same 16
  // because every file is under top.
  EXPECT_EQ(fileGetPathSize(top), 16);
  EXPECT_EQ(fileGetPathSize(FileSpec("R:\\")), 16);
  // A missing path yields -1 and leaves kFileErrNotFound for fileGetError.
  EXPECT_EQ(fileGetPathSize(FileSpec("R:\\top\\none")), -1);
  EXPECT_EQ(fileGetError(), kFileErrNotFound);
  FileSpec current;
  ASSERT_EQ(fileGetCurrentDirectory(&current), 0);
  EXPECT_EQ(current.Equals(top), 0);  // measuring put it back

  ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\top\\empty")), 0);
  names.clear();
  // An empty folder never calls the callback and still returns 0.
  EXPECT_EQ(fileEnumFiles(collect, &names), 0);
  EXPECT_TRUE(names.empty());
}

// Sizes are summed as 64-bit values and clamped to INT32_MAX instead of wrapping.
TEST_F(FilePathsTest, SizesAreAddedUpInSixtyFourBits) {
  // 2^31 is one more than INT32_MAX, so even half.bin alone is clamped.
  constexpr std::uint64_t kTwoGb = 0x80000000ull;
  WriteSparseHost("ram/big/half.bin", kTwoGb);
  WriteSparseHost("ram/big/sub/more.bin", kTwoGb + 5);  // with the first, 4 GB + 5
  WriteHost("ram/big/small.txt", "abc");
  WriteSparseHost("ram/huge/one.bin", 2 * kTwoGb + 7);  // its low 32 bits say 7
  WriteHost("ram/small/a.txt", "12345");
  const std::pair<const char*, std::int32_t> cases[] = {
      {"R:\\big\\small.txt", 3},
      {"R:\\big\\half.bin", INT32_MAX},
      {"R:\\big", INT32_MAX},
      {"R:\\huge\\one.bin", INT32_MAX},
      {"R:\\huge", INT32_MAX},
      {"R:\\", INT32_MAX},
      {"R:\\small", 5},
  };
  for (const auto& [path, size] : cases) {
    EXPECT_EQ(fileGetPathSize(FileSpec(path)), size) << path;
    // Clamping is not an error: fileGetError stays 0.
    EXPECT_EQ(fileGetError(), 0) << path;
  }
}

// Symbolic links are not followed: a link back up the tree would be walked
// for ever, and a link to a file of the tree would count it twice.
TEST_F(FilePathsTest, SizesCountEachFileOnceWhateverLinksPointAtIt) {
  WriteHost("ram/linked/a.txt", "12345");
  WriteHost("ram/linked/sub/b.txt", "123");
  WriteHost("ram/outside.txt", "1234567");
  // Four links: sub\loop points back up to linked, again points to sub, a-link.txt points to
  // a.txt, and sub\outside.txt points to a file outside the tree.
  std::filesystem::create_directory_symlink(Host("ram/linked"), Host("ram/linked/sub/loop"));
  std::filesystem::create_directory_symlink(Host("ram/linked/sub"), Host("ram/linked/again"));
  std::filesystem::create_symlink(Host("ram/linked/a.txt"), Host("ram/linked/a-link.txt"));
  std::filesystem::create_symlink(Host("ram/outside.txt"), Host("ram/linked/sub/outside.txt"));
  // Only real files count. linked is 5 + 3 = 8, sub is 3, and the root is 5 + 3 + 7 = 15, with
  // outside.txt counted once through its own entry.
  const std::pair<const char*, std::int32_t> cases[] = {
      {"R:\\linked", 8},
      {"R:\\linked\\sub", 3},
      {"R:\\", 15},
  };
  for (const auto& [path, size] : cases) {
    EXPECT_EQ(fileGetPathSize(FileSpec(path)), size) << path;
    EXPECT_EQ(fileGetError(), 0) << path;
  }
}

// Measuring may walk folders, but afterwards the process directory, R:'s own current directory and
// the manager's current directory are all unchanged.
TEST_F(FilePathsTest, MeasuringLeavesEveryCurrentDirectoryAlone) {
  WriteHost("ram/top/a.txt", "12345");
  WriteHost("ram/top/sub/deeper/b.txt", "1");
  // A drive's own current directory shows in paths relative to it.
  ASSERT_EQ(FullPath(FileSpec("R:x")), "R:\\x");
  FileSpec current;
  ASSERT_EQ(fileGetCurrentDirectory(&current), 0);
  char before[MAX_PATH] = "";
  ASSERT_GT(GetCurrentDirectoryA(sizeof before, before), 0u);

  // 5 + 1 = 6, taken from a.txt and from sub\deeper\b.txt two levels down.
  EXPECT_EQ(fileGetPathSize(FileSpec("R:\\top")), 6);
  char after[MAX_PATH] = "";
  ASSERT_GT(GetCurrentDirectoryA(sizeof after, after), 0u);
  EXPECT_STREQ(after, before);
  // "R:x" still resolves from R:'s root, so walking did not move the drive's current directory.
  EXPECT_EQ(FullPath(FileSpec("R:x")), "R:\\x");
  FileSpec currentAfter;
  ASSERT_EQ(fileGetCurrentDirectory(&currentAfter), 0);
  EXPECT_EQ(currentAfter.Equals(current), 0);
}

}  // namespace
}  // namespace vorlak::file::test_support
