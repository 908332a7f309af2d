#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file/file_state.h"
#include "file/file_test_support.h"
#include "platform/testing/clock.h"
#include "platform/testing/files.h"

namespace vorlak::file::test_support {
namespace {

constexpr std::int32_t kDriveC = 3;
constexpr std::int32_t kDriveD = 4;
constexpr std::int32_t kDriveE = 5;
constexpr std::int32_t kDriveR = 18;

class FileVolumesTest : public FileManagerTest {
 protected:
  void TearDown() override {
    fileSetVolumeRequestHook(nullptr);
    gAnswer = nullptr;
    gRequests.clear();
    gFolder.clear();
    FileManagerTest::TearDown();
  }

  static FileVolume* VolumeIn(std::int32_t drive) {
    DriveInfo info{};
    return fileGetDriveInfo(drive, &info) == 0 ? info.volume : nullptr;
  }

  // Every request is recorded; gAnswer decides the answer.
  static int RecordRequest(const VolumeRequest* request) {
    gRequests.push_back(*request);
    return gAnswer != nullptr ? gAnswer(*request) : 0;
  }

  // The program goes to the background, so that the disc can be changed.
  static void ChangeDiscWhileInactive(const std::string& folder, const char* label, std::uint32_t serial) {
    ASSERT_EQ(osSetActive(0), 0);
    ASSERT_TRUE(platform::test_hooks::ChangeDisc('D', folder, label, serial));
    ASSERT_EQ(osSetActive(1), 0);
  }

  static inline std::vector<VolumeRequest> gRequests;
  static inline int (*gAnswer)(const VolumeRequest&) = nullptr;
  static inline std::string gFolder;
};

TEST_F(FileVolumesTest, DrivesAndVolumesAreKnownFromStartUp) {
  std::vector<std::int32_t> drives;
  auto collect = [](const std::int32_t* number, void* data) {
    static_cast<std::vector<std::int32_t>*>(data)->push_back(*number);
    return 0;
  };
  ASSERT_EQ(fileEnumDrives(collect, &drives), 0);
  EXPECT_EQ(drives, (std::vector<std::int32_t>{kDriveC, kDriveD, kDriveE, kDriveR}));

  DriveInfo info{};
  ASSERT_EQ(fileGetDriveInfo(kDriveD, &info), 0);
  EXPECT_EQ(info.letter, 'D');
  EXPECT_EQ(info.flags & kDriveKindMask, kDriveKindCdRom);
  EXPECT_EQ(info.flags & (kDriveCdRom | kDriveRemovableMedium), kDriveCdRom | kDriveRemovableMedium);
  ASSERT_EQ(fileGetDriveInfo(kDriveR, &info), 0);
  EXPECT_EQ(info.flags, kDriveKindRamDisk);
  for (std::int32_t bad : {0, 1, 27, -1}) EXPECT_EQ(fileGetDriveInfo(bad, &info), kFileErrBadDrive) << bad;

  VolumeInfo volume{};
  ASSERT_EQ(fileGetVolumeInfo(VolumeIn(kDriveR), &volume), 0);
  EXPECT_STREQ(volume.label, "NONAME @R:");  // a fixed medium without a label
  EXPECT_EQ(volume.driveNumber, static_cast<std::uint32_t>(kDriveR));
  EXPECT_EQ(volume.cdRom, 0);
  ASSERT_EQ(fileGetVolumeInfo(VolumeIn(kDriveD), &volume), 0);
  EXPECT_STREQ(volume.label, "VELMOR_1");
  EXPECT_EQ(volume.cdRom, 1);
  int foreign = 0;
  EXPECT_EQ(fileGetVolumeInfo(reinterpret_cast<FileVolume*>(&foreign), &volume), kFileErrBadDrive);
  EXPECT_EQ(fileGetVolumeInfo(nullptr, &volume), kFileErrBadDrive);

  EXPECT_EQ(fileFindVolume("velmor_1"), VolumeIn(kDriveD));
  EXPECT_EQ(fileFindVolume("VELMOR_2"), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrNotFound);
  EXPECT_EQ(fileMountVolume(kDriveR), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrAlreadyMounted);
  EXPECT_EQ(fileMountVolume(1), nullptr);
  EXPECT_EQ(fileGetError(), kFileErrBadDrive);
}

TEST_F(FileVolumesTest, UnmountRefusesVolumesInUse) {
  ASSERT_EQ(fileSetCurrentDirectory(FileSpec("R:\\")), 0);
  EXPECT_EQ(fileUnmountVolume(VolumeIn(kDriveR)), kFileErrAccessDenied);
  FileVolume* disc = VolumeIn(kDriveD);
  {
    ScopedFile open(fileOpen(FileSpec("D:\\DATA.VLK"), kFileModeRead));
    ASSERT_NE(open.get(), nullptr);
    EXPECT_EQ(ReadText(open.get(), 5), "first");
    EXPECT_EQ(fileUnmountVolume(disc), kFileErrInUse);
  }
  EXPECT_EQ(fileUnmountVolume(disc), 0);
  EXPECT_EQ(VolumeIn(kDriveD), nullptr);
  EXPECT_EQ(fileUnmountVolume(disc), kFileErrBadDrive);
  EXPECT_EQ(fileUnmountVolume(nullptr), kFileErrBadDrive);
}

TEST_F(FileVolumesTest, CdMediaAreLockedWhileActiveAndInUse) {
  ASSERT_EQ(fileCheckPath(FileSpec("D:\\DATA.VLK")), 0);
  const DriveEntry* drive = DriveOfNumber(kDriveD);
  EXPECT_EQ(drive->locked, 1);
  EXPECT_FALSE(platform::test_hooks::ChangeDisc('D', Host("disc2"), "VELMOR_2", kDisc2Serial));
  ASSERT_EQ(osSetActive(0), 0);
  EXPECT_EQ(drive->locked, 0);
  ASSERT_EQ(osSetActive(1), 0);
  ASSERT_EQ(fileCheckPath(FileSpec("D:\\DATA.VLK")), 0);
  EXPECT_EQ(drive->locked, 1);
  EXPECT_EQ(fileSetMediaLocking(0), 1);
  EXPECT_EQ(drive->locked, 0);
  ASSERT_EQ(fileCheckPath(FileSpec("D:\\DATA.VLK")), 0);
  EXPECT_EQ(drive->locked, 0);
  EXPECT_EQ(fileSetMediaLocking(1), 0);

  // Ejecting unlocks and takes the disc out.
  ASSERT_EQ(fileCheckPath(FileSpec("D:\\DATA.VLK")), 0);
  EXPECT_EQ(drive->locked, 1);
  EXPECT_EQ(fileEjectMedia(kDriveD), 0);
  EXPECT_EQ(drive->locked, 0);
  EXPECT_EQ(VolumeIn(kDriveD), nullptr);
  EXPECT_TRUE(FileSpec("D:\\DATA.VLK").IsEmpty());
  EXPECT_EQ(fileGetError(), kFileErrMediumMissing);
  EXPECT_EQ(fileEjectMedia(1), kFileErrBadDrive);
}

TEST_F(FileVolumesTest, ADiscMovedToAnotherDriveIsTheSameVolume) {
  const FileSpec onDisc("D:\\DATA.VLK");
  FileVolume* disc = VolumeIn(kDriveD);
  ASSERT_EQ(osSetActive(0), 0);
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('D', "", "", 0));
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('E', Host("disc1"), "VELMOR_1", kDisc1Serial));
  PumpMessages();
  ASSERT_EQ(osSetActive(1), 0);
  EXPECT_EQ(VolumeIn(kDriveE), disc);
  EXPECT_EQ(VolumeIn(kDriveD), nullptr);
  ScopedFile file(fileOpen(onDisc, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(ReadText(file.get(), 5), "first");
  FileSpec back;
  ASSERT_EQ(fileGetSpec(file.get(), &back), 0);
  EXPECT_EQ(FullPath(back), "E:\\DATA.VLK");
}

TEST_F(FileVolumesTest, AChangedDiscIsAskedBackThroughTheHook) {
  const FileSpec onFirstDisc("D:\\DATA.VLK");
  FileVolume* first = VolumeIn(kDriveD);
  ASSERT_NE(first, nullptr);
  ChangeDiscWhileInactive(Host("disc2"), "VELMOR_2", kDisc2Serial);
  platform::test_hooks::AdvanceClock(kVerifyIntervalMs + 1);

  // No hook: the disc is simply missing.
  EXPECT_EQ(fileCheckPath(onFirstDisc), kFileErrMediumMissing);

  fileSetVolumeRequestHook(&RecordRequest);
  gAnswer = [](const VolumeRequest&) { return 0; };
  EXPECT_EQ(fileCheckPath(onFirstDisc), kFileErrMediumMissing);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].kind, kVolumeRequestMissingVolume);
  EXPECT_EQ(gRequests[0].driveNumber, kDriveD);
  EXPECT_EQ(gRequests[0].volume, first);
  EXPECT_EQ(gRequests[0].retryAllowed, 1);

  // The user puts the first disc back: the operation goes on.
  gRequests.clear();
  gAnswer = [](const VolumeRequest& request) {
    if (request.kind != kVolumeRequestMissingVolume) return 0;
    return platform::test_hooks::ChangeDisc('D', gFolder, "VELMOR_1", kDisc1Serial) ? 1 : 0;
  };
  gFolder = Host("disc1");
  ScopedFile file(fileOpen(onFirstDisc, kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(ReadText(file.get(), 5), "first");
  EXPECT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(VolumeIn(kDriveD), first);
}

TEST_F(FileVolumesTest, AFailedCloseKeepsTheFileForAnotherTry) {
  FileHandle* file = fileOpen(FileSpec("D:\\DATA.VLK"), kFileModeRead);
  ASSERT_NE(file, nullptr);
  ScopedFile closer(file);  // forces it shut should the test stop early
  ChangeDiscWhileInactive(Host("disc2"), "VELMOR_2", kDisc2Serial);
  platform::test_hooks::AdvanceClock(kVerifyIntervalMs + 1);
  EXPECT_EQ(fileClose(file, 0), kFileErrMediumMissing);
  EXPECT_EQ(fileClose(file, 0), kFileErrMediumMissing);  // as often as it fails

  // Still open: its lock and its spec answer, and once the disc is back it reads.
  EXPECT_EQ(fileLock(file, 0), 0);
  EXPECT_EQ(fileUnlock(file), 0);
  FileSpec spec;
  EXPECT_EQ(fileGetSpec(file, &spec), 0);
  EXPECT_EQ(FullPath(spec), "D:\\DATA.VLK");
  ChangeDiscWhileInactive(Host("disc1"), "VELMOR_1", kDisc1Serial);
  EXPECT_EQ(ReadText(file, 5), "first");
  ASSERT_EQ(closer.Close(), 0);
  EXPECT_EQ(fileLock(file, 0), kFileErrBadHandle);

  // Forced, a close that fails lets the file go all the same.
  file = fileOpen(FileSpec("D:\\DATA.VLK"), kFileModeRead);
  ASSERT_NE(file, nullptr);
  ChangeDiscWhileInactive(Host("disc2"), "VELMOR_2", kDisc2Serial);
  platform::test_hooks::AdvanceClock(kVerifyIntervalMs + 1);
  EXPECT_EQ(fileClose(file, 1), kFileErrMediumMissing);
  EXPECT_EQ(fileClose(file, 0), kFileErrBadHandle);
  EXPECT_EQ(fileUnmountVolume(fileFindVolume("VELMOR_1")), 0);  // no open file is left on it
}

TEST_F(FileVolumesTest, FailuresOfTheRequestKindsAreOfferedToTheHook) {
  fileSetVolumeRequestHook(&RecordRequest);
  // A write to a CD-ROM: write-protected.
  EXPECT_EQ(fileCreate(FileSpec("D:\\NEW.TXT"), 0), kFileErrWriteProtected);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].kind, kVolumeRequestWriteProtected);
  EXPECT_EQ(gRequests[0].driveNumber, kDriveD);
  EXPECT_EQ(gRequests[0].text, nullptr);

  // An error of no known kind: a general system error, with its number.
  WriteHost("ram/data.bin", "abc");
  ScopedFile file(fileOpen(FileSpec("R:\\data.bin"), kFileModeRead));
  ASSERT_NE(file.get(), nullptr);
  CloseHandle(fileBorrowOSHandle(file.get()));
  ASSERT_EQ(fileReturnOSHandle(file.get()), 0);
  gRequests.clear();
  static std::string text;
  gAnswer = [](const VolumeRequest& request) {
    text = request.text != nullptr ? request.text : "";
    return 0;
  };
  char buffer[4];
  std::uint32_t length = 3;
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrSystem);
  ASSERT_EQ(gRequests.size(), 1u);
  EXPECT_EQ(gRequests[0].kind, kVolumeRequestSystemError);
  EXPECT_EQ(gRequests[0].driveNumber, kDriveR);
  EXPECT_EQ(text, "General system error #6.");

  // A hook that raises refuses; the error stands.
  gAnswer = [](const VolumeRequest&) -> int { throw 1; };
  EXPECT_EQ(fileRead(file.get(), buffer, &length), kFileErrSystem);
  EXPECT_EQ(gRequests.size(), 2u);
  EXPECT_NE(fileClose(file.get(), 0), 0);
  EXPECT_EQ(fileClose(file.get(), 1), kFileErrSystem);  // forced: gone all the same
  EXPECT_EQ(fileClose(file.get(), 1), kFileErrBadHandle);
  file.Close();
}

TEST_F(FileVolumesTest, DeviceNoticesMountArrivingDiscs) {
  FileVolume* first = VolumeIn(kDriveD);
  ChangeDiscWhileInactive(Host("disc2"), "VELMOR_2", kDisc2Serial);
  PumpMessages();
  FileVolume* second = VolumeIn(kDriveD);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(fileFindVolume("VELMOR_2"), second);

  // Back to the first disc: its volume is the one registered before.
  ChangeDiscWhileInactive(Host("disc1"), "VELMOR_1", kDisc1Serial);
  PumpMessages();
  EXPECT_EQ(VolumeIn(kDriveD), first);

  // A disc that leaves is forgotten.
  ASSERT_EQ(osSetActive(0), 0);
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('D', "", "", 0));
  PumpMessages();
  EXPECT_EQ(VolumeIn(kDriveD), nullptr);
  ASSERT_EQ(osSetActive(1), 0);
  EXPECT_TRUE(FileSpec("D:\\DATA.VLK").IsEmpty());
  EXPECT_EQ(fileGetError(), kFileErrMediumMissing);
}

// A network path names nothing this system can reach: it is a bad path,
// and no one is asked about a volume for it.
TEST_F(FileVolumesTest, ANetworkPathIsABadPathWithoutAVolumeRequest) {
  fileSetVolumeRequestHook(&RecordRequest);
  for (const char* path : {"\\\\server\\share\\file.txt", "//server/share/file.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(FileSpec(path).IsEmpty());
    EXPECT_EQ(fileGetError(), kFileErrBadPath);
  }
  EXPECT_TRUE(gRequests.empty());
}

// Folders whose Linux names make no valid Windows path (characters Windows
// refuses, a trailing dot or space, too long a path) must not stop the
// manager's start: such a folder appears to the game as its nearest
// ancestor that has a valid path.
TEST_F(FileVolumesTest, StartsFromFoldersWhoseNamesMakeNoValidPath) {
  const std::string longName(120, 'n');
  struct Case {
    std::string name;
    std::string ancestor;  // what the game sees instead
  } cases[] = {
      {"a:b", "odd"},   {"star*", "odd"},  {"what?", "odd"}, {"say\"hi\"", "odd"},
      {"less<", "odd"}, {"more>", "odd"},  {"pipe|", "odd"}, {"bell\a", "odd"},
      {"dot.", "odd"},  {"space ", "odd"},
      {longName + "/" + longName + "/" + longName, "odd/" + longName},
  };
  char startFolder[4096] = "";
  ASSERT_NE(getcwd(startFolder, sizeof startFolder), nullptr);
  const char* startTemp = std::getenv("TMPDIR");
  const std::string savedTemp = startTemp != nullptr ? startTemp : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fileTerm();
    const std::string odd = Host("odd/" + c.name);
    std::filesystem::create_directories(odd);
    ASSERT_EQ(chdir(odd.c_str()), 0);
    setenv("TMPDIR", odd.c_str(), 1);
    platform::test_hooks::UseVolumeTable(Host("volumes.ini"));  // the current directories start afresh
    EXPECT_EQ(fileInit(), 0);
    FileSpec current;
    EXPECT_EQ(fileGetCurrentDirectory(&current), 0);
    std::string expected = "C:" + Host(c.ancestor);
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(FullPath(current), expected);
    EXPECT_FALSE(FileSpec(current, "x.txt").IsEmpty());
  }
  ASSERT_EQ(chdir(startFolder), 0);
  if (startTemp != nullptr) setenv("TMPDIR", savedTemp.c_str(), 1);
  else unsetenv("TMPDIR");
  fileTerm();
  platform::test_hooks::UseVolumeTable(Host("volumes.ini"));
  ASSERT_EQ(fileInit(), 0);
}


// Volume and file handles are not addresses: a disposed one stays refused
// after a new one took its place, and disposing it again leaves the new one.
TEST_F(FileVolumesTest, ADisposedHandleStaysRefusedAfterANewOneTookItsPlace) {
  struct Case {
    const char* what;
    void* (*make)();
    FileErr (*dispose)(void* handle);
    FileErr refused;
  };
  const Case cases[] = {
      {"file", [] { return static_cast<void*>(fileOpen(FileSpec("R:\\stale.bin"), kFileModeWrite | kFileModeOpenAlways)); },
       [](void* handle) { return fileClose(static_cast<FileHandle*>(handle), 0); }, kFileErrBadHandle},
      {"volume", [] { return static_cast<void*>(fileMountVolume(kDriveD)); },
       [](void* handle) { return fileUnmountVolume(static_cast<FileVolume*>(handle)); }, kFileErrBadDrive},
  };
  ASSERT_EQ(fileUnmountVolume(VolumeIn(kDriveD)), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    void* stale = c.make();
    ASSERT_NE(stale, nullptr);
    ASSERT_EQ(c.dispose(stale), 0);
    void* fresh = c.make();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, stale);
    EXPECT_EQ(c.dispose(stale), c.refused);
    EXPECT_EQ(c.dispose(fresh), 0) << "the new one was still there";
  }
}

// A spec made on a volume since unmounted does not reach the volume mounted
// after it, even in the same drive with the same disc.
TEST_F(FileVolumesTest, ASpecOnAnUnmountedVolumeDoesNotReachItsSuccessor) {
  FileVolume* stale = VolumeIn(kDriveD);
  const FileSpec spec(stale, "\\DATA.VLK");
  ASSERT_FALSE(spec.IsEmpty());
  ASSERT_EQ(fileUnmountVolume(stale), 0);
  FileVolume* fresh = fileMountVolume(kDriveD);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(spec.Volume(), nullptr);
  char path[kFilePathBufferSize];
  EXPECT_EQ(spec.GetFullPath(path), kFileErrBadDrive);
  EXPECT_TRUE(FileSpec(stale, "\\DATA.VLK").IsEmpty());
  EXPECT_EQ(FileSpec(fresh, "\\DATA.VLK").Volume(), fresh);
}

}  // namespace
}  // namespace vorlak::file::test_support
