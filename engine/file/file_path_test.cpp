/*
 * Exercises FileSpec on the FileManagerTest drives: how texts are normalised or refused, how the
 * directory and volume constructors join and check, equality and the directory text, shared
 * copies, name checks by volume, the standard directories set at start-up, and a spec kept after
 * its volume is unmounted. A failing construction is expected to leave the spec empty, mostly with
 * kFileErrBadPath as the last error.
 */
#include <string>

#include "file/file_state.h"
#include "file/file_test_support.h"

namespace vorlak::file::test_support {
namespace {

using FileSpecTest = FileManagerTest;

// With R:\sub current, relative texts, a bare "R:" and "." resolve inside it, while "\" and "/"
// give the root of its drive.
TEST_F(FileSpecTest, ConstructionNormalisesOrLeavesTheSpecEmpty) {
  std::filesystem::create_directories(Host("ram/sub"));
  ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\sub")), 0);
  // 252 characters after "R:\" make 255, the longest text taken.
  const std::string longName(252, 'a');
  struct Case {
    std::string text;
    const char* full;  // null: the spec is empty
  };
  // From \sub, "..\z" climbs once to R:\z, but "..\.." climbs above the root and is refused; so
  // are a trailing or doubled backslash other than the root, a wildcard, colon or control byte, a
  // trailing dot or space in any component, and a drive letter not in the table. A leading dot or
  // space is kept.
  const Case cases[] = {
      {"c:/Data/../Data/./x.vlk", "C:\\Data\\x.vlk"},
      {"R:/", "R:\\"},
      {"r:\\a\\..", "R:\\"},
      {"R:\\a\\.", "R:\\a"},
      {"\\", "R:\\"},
      {"/", "R:\\"},
      {"x\\y", "R:\\sub\\x\\y"},
      {".", "R:\\sub"},
      {"..\\z", "R:\\z"},
      {"R:", "R:\\sub"},
      {"R:f.txt", "R:\\sub\\f.txt"},
      {"\\a\\", nullptr},
      {"\\a\\\\b", nullptr},
      {"R:\\..", nullptr},
      {"..\\..", nullptr},
      {"R:\\a*b", nullptr},
      {"R:\\a:b", nullptr},
      {"R:\\a\\..\\..", nullptr},
      {"\\..", nullptr},
      {"R:\\name.", nullptr},
      {"R:\\name ", nullptr},
      {"R:\\dir.\\x", nullptr},
      {"R:\\dir \\x", nullptr},
      {"R:\\a\x01" "b", nullptr},
      {"R:\\tab\there", nullptr},
      {"R:\\a\x1F", nullptr},
      {"R:\\.name", "R:\\.name"},
      {" lead", "R:\\sub\\ lead"},
      {"Q:\\x", nullptr},
      {"1:\\x", nullptr},
      {"", nullptr},
      {std::string(256, 'a'), nullptr},
  };
  for (const Case& c : cases) {
    const FileSpec spec(c.text.c_str());
    if (c.full == nullptr) {
      EXPECT_TRUE(spec.IsEmpty()) << c.text;
      EXPECT_EQ(fileGetError(), kFileErrBadPath) << c.text;
    } else {
      EXPECT_EQ(fileGetError(), 0) << c.text;
      EXPECT_EQ(FullPath(spec), c.full) << c.text;
    }
  }
  // 255 characters are taken; the volume's path limit then applies.
  const FileSpec longest(("R:\\" + longName).c_str());
  EXPECT_EQ(FullPath(longest), "R:\\" + longName);
  // One more character makes 256 and is refused.
  EXPECT_TRUE(FileSpec(("R:\\" + longName + "b").c_str()).IsEmpty());
}

TEST_F(FileSpecTest, DirectoryAndVolumeConstructorsJoinAndCheck) {
  const FileSpec root("R:\\");
  const FileSpec sub(root, "sub");
  EXPECT_EQ(FullPath(sub), "R:\\sub");
  EXPECT_EQ(FullPath(FileSpec(sub, "f.txt")), "R:\\sub\\f.txt");
  // ".." as the name climbs from R:\sub to the root.
  EXPECT_EQ(FullPath(FileSpec(sub, "..")), "R:\\");
  EXPECT_TRUE(FileSpec(sub, "a\\").IsEmpty());
  EXPECT_TRUE(FileSpec(FileSpec(), "f.txt").IsEmpty());
  EXPECT_EQ(fileGetError(), kFileErrBadPath);
  EXPECT_TRUE(FileSpec(sub, "").IsEmpty());
  EXPECT_TRUE(FileSpec(sub, "C:\\x").IsEmpty());
  // "\sub" plus 251 characters reaches the 255 limit.
  EXPECT_TRUE(FileSpec(sub, std::string(251, 'n').c_str()).IsEmpty());

  FileVolume* volume = nullptr;
  ASSERT_EQ(root.GetVolume(&volume), 0);
  EXPECT_EQ(FullPath(FileSpec(volume, "\\a\\b")), "R:\\a\\b");
  // On a given volume the text is volume-relative, so one with a drive letter is refused.
  EXPECT_TRUE(FileSpec(volume, "R:\\a").IsEmpty());
  int foreign = 0;
  // The address of an unrelated int is no registered handle, so it is refused like null.
  EXPECT_TRUE(FileSpec(reinterpret_cast<FileVolume*>(&foreign), "\\a").IsEmpty());
  EXPECT_EQ(fileGetError(), kFileErrBadPath);
  EXPECT_TRUE(FileSpec(static_cast<FileVolume*>(nullptr), "\\a").IsEmpty());
}

TEST_F(FileSpecTest, EqualityDirectoriesAndCopies) {
  const FileSpec lower("R:\\data\\file.vlk");
  // R: is not case-sensitive, so neither case nor slash direction matters.
  EXPECT_EQ(lower.Equals(FileSpec("r:/DATA/File.VLK")), 0);
  EXPECT_EQ(lower.Equals(FileSpec("R:\\data\\other.vlk")), kFileErrSpecsDiffer);
  // The same path on C: lies on another volume.
  EXPECT_EQ(lower.Equals(FileSpec("C:\\data\\file.vlk")), kFileErrSpecsDiffer);
  EXPECT_EQ(lower.Equals(FileSpec()), kFileErrBadPath);

  char directory[kFilePathBufferSize];
  ASSERT_EQ(lower.GetDirectory(directory), 0);
  EXPECT_STREQ(directory, "/data");
  ASSERT_EQ(FileSpec("R:\\x").GetDirectory(directory), 0);
  EXPECT_STREQ(directory, "/");
  ASSERT_EQ(FileSpec("R:\\").GetDirectory(directory), 0);
  EXPECT_STREQ(directory, "/");
  char tiny[4];
  // "R:\data\file.vlk" needs 17 bytes, far more than 4.
  EXPECT_EQ(lower.GetFullPath(tiny, sizeof tiny), kFileErrBadPath);

  FileSpec copy(lower);
  EXPECT_EQ(fileGetError(), 0);
  // Equal pointers show that both specs read one block.
  EXPECT_EQ(copy.Path(), lower.Path());  // one shared block
  copy = copy;
  EXPECT_EQ(copy.Equals(lower), 0);
  // Assigning an empty spec empties copy and sets kFileErrBadPath.
  copy = FileSpec();
  EXPECT_EQ(fileGetError(), kFileErrBadPath);
  EXPECT_TRUE(copy.IsEmpty());
  EXPECT_EQ(copy.GetFullPath(directory), kFileErrBadPath);
  EXPECT_EQ(copy.GetDirectory(directory), kFileErrBadPath);
  EXPECT_EQ(copy.GetVolume(nullptr), kFileErrBadPath);
  EXPECT_EQ(FullPath(lower), "R:\\data\\file.vlk");  // still alive after its copy went
}

TEST_F(FileSpecTest, NamesAreCheckedByTheirVolumesRules) {
  // Null stands for the current directory's volume (C:, NTFS here).
  EXPECT_EQ(fileIsValidName("a+b", 0, nullptr), 1);
  EXPECT_EQ(fileIsValidName("a*b", 0, nullptr), 0);
  // Only "ab" is checked, so the '*' is never seen.
  EXPECT_EQ(fileIsValidName("ab*", 2, nullptr), 1);  // only the first two count
  EXPECT_EQ(fileIsValidName(nullptr, 0, nullptr), 0);
  // D: holds the disc VELMOR_1, a CD-ROM volume.
  FileVolume* disc = FileSpec("D:\\").Volume();
  EXPECT_EQ(fileIsValidName("my file.txt", 0, disc), 1);
  int foreign = 0;
  EXPECT_EQ(fileIsValidName("x", 0, reinterpret_cast<FileVolume*>(&foreign)), 0);
}

TEST_F(FileSpecTest, StandardDirectoriesAreSetAtStartUp) {
  FileSpec spec;
  ASSERT_EQ(fileGetAppDirectory(&spec), 0);
  // The program's path is given on its drive ("C:\\...\\vorlak_tests").
  char module[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, module, sizeof module);
  std::string expected = module;
  // Cutting at the last backslash leaves the program's folder.
  expected.resize(expected.rfind('\\'));
  EXPECT_TRUE(EqualsIgnoringCase(FullPath(spec), expected)) << FullPath(spec) << " vs " << expected;
  FileSpec system;
  ASSERT_EQ(fileGetSystemDirectory(&system), 0);
  // Start-up makes the system directory the application directory.
  EXPECT_EQ(system.Equals(spec), 0);
  ASSERT_EQ(fileGetCurrentDirectory(&spec), 0);
  EXPECT_FALSE(spec.IsEmpty());
}

TEST_F(FileSpecTest, ASpecOutlivingItsVolumeIsRefused) {
  std::filesystem::create_directories(Host("disc1/x"));
  const FileSpec onDisc("D:\\x");
  FileVolume* disc = onDisc.Volume();
  ASSERT_NE(disc, nullptr);
  // After unmounting, the spec still holds its handle, but each use below is refused as a bad
  // drive.
  ASSERT_EQ(fileUnmountVolume(disc), 0);
  char path[kFilePathBufferSize];
  EXPECT_EQ(onDisc.GetFullPath(path), kFileErrBadDrive);
  EXPECT_EQ(fileCheckPath(onDisc), kFileErrBadDrive);
  EXPECT_EQ(fileIsValidName("x", 0, disc), 0);
  // The disc is mounted afresh by the next path on its drive.
  EXPECT_EQ(fileCheckPath(FileSpec("D:\\x")), 0);
}

}  // namespace
}  // namespace vorlak::file::test_support
