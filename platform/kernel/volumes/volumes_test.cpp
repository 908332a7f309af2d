// Drives, volumes, current directories, the VWIN32 device and disc changes.
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kernel/files/files_test_support.h"
#include "kernel/volumes/volume_table.h"
#include "platform/testing/files.h"
#include "win/dbt.h"
#include "win/user.h"
#include "win/vwin32.h"

namespace platform::kernel::test {
namespace {

TEST(VolumeTableText, ReadsDrivesKindsLabelsAndSerials) {
  // The text mixes a "[E:]" header with a colon, a lower-case "[c]" followed by a comment, a
  // non-letter section and a second [E].
  const std::vector<Drive> drives = ParseVolumeTable(
      "[E:]\nKind=CDROM\nLabel=DISC ONE\nSerial=0012-00FF\nFolder=discs/one\n"
      "[settings]\nFolder=/ignored\n"
      "[c]   ; the system drive\nFolder=/\n"
      "[E]\nKind=cdrom\n"  // a later section for a letter replaces the earlier one
      "[R]\nKind=ramdisk\nFolder=/ram\nSerial=ABCD\n",
      "/base");
  // "[settings]" is no drive and the two E sections count once. The result comes in letter order:
  // C comes first even though its section follows E's.
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].kind, DriveKind::Fixed);
  EXPECT_EQ(drives[0].medium.folder, "/");
  // C gives no Serial, yet it still gets a non-zero one.
  EXPECT_NE(drives[0].medium.serial, 0u) << "a drive without a serial gets a stable one";
  EXPECT_EQ(drives[1].letter, 'E');
  EXPECT_EQ(drives[1].kind, DriveKind::CdRom);
  // The later [E] replaces the earlier one whole: its missing Folder leaves the drive empty rather
  // than keeping "discs/one".
  EXPECT_TRUE(drives[1].medium.folder.empty()) << "an empty CD-ROM drive";
  EXPECT_EQ(drives[2].kind, DriveKind::RamDisk);
  // "ABCD" without a dash is read as hexadecimal 0xABCD.
  EXPECT_EQ(drives[2].medium.serial, 0xABCDu);

  // E's first section parsed alone, so its values can be checked without the replacing section.
  const std::vector<Drive> disc = ParseVolumeTable("[E]\nKind=cdrom\nLabel=DISC ONE\nSerial=0012-00FF\nFolder=discs/one\n", "/base");
  ASSERT_EQ(disc.size(), 1u);
  // A relative folder is joined to baseFolder: "discs/one" becomes "/base/discs/one".
  EXPECT_EQ(disc[0].medium.folder, "/base/discs/one");
  EXPECT_EQ(disc[0].medium.label, "DISC ONE");
  // The dash is dropped: "0012-00FF" becomes 0x001200FF.
  EXPECT_EQ(disc[0].medium.serial, 0x001200FFu);
}

TEST(VolumeTableText, WithoutAFileDriveCIsTheRootFolder) {
  // No file at this path, so the default table applies: C: alone, on "/".
  platform::test_hooks::UseVolumeTable("/nonexistent/volumes.ini");
  EXPECT_EQ(GetLogicalDrives(), 1u << 2);
  EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
  // The program's own Linux paths name the same files on C:.
  char path[MAX_PATH];
  // The temporary folder is a Linux path, yet it comes back starting with "C:\" because C: is "/".
  ASSERT_GT(GetTempPathA(sizeof path, path), 0u);
  EXPECT_EQ(std::string(path).rfind("C:\\", 0), 0u) << path;
  // Any Linux path, here /proc/self, is reachable through C:.
  EXPECT_NE(GetFileAttributesA("C:\\proc\\self"), INVALID_FILE_ATTRIBUTES);
  // Undoes the nonexistent file so later tests do not run on the default table.
  platform::test_hooks::UseVolumeTable("");
}

using Volumes = FileWorld;

TEST_F(Volumes, DrivesAndTheirKindsComeFromTheTable) {
  // The fixture's table has C:, D: and R:; R: is bit 17.
  EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << ('R' - 'A')));
  const struct {
    const char* root;
    UINT type;
  } cases[] = {{"C:\\", DRIVE_FIXED},   {"d:/", DRIVE_CDROM},        {"R:", DRIVE_RAMDISK},
               {"Q:\\", DRIVE_NO_ROOT_DIR}, {"C:\\app", DRIVE_NO_ROOT_DIR}, {nullptr, DRIVE_FIXED}};
  for (const auto& test : cases) {
    EXPECT_EQ(GetDriveTypeA(test.root), test.type) << (test.root != nullptr ? test.root : "(current)");
  }
}

TEST_F(Volumes, VolumeInformationGivesLabelSerialAndFileSystem) {
  char label[34];
  char fileSystem[16];
  DWORD serial = 0;
  DWORD componentLength = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetVolumeInformationA("C:\\", label, sizeof label, &serial, &componentLength, &flags, fileSystem,
                                    sizeof fileSystem));
  EXPECT_STREQ(label, "SYSTEM");
  EXPECT_EQ(serial, 0x1234ABCDu);
  EXPECT_STREQ(fileSystem, "NTFS");
  EXPECT_EQ(componentLength, 255u);
  // The volume reports no case sensitivity.
  EXPECT_EQ(flags & FS_CASE_SENSITIVE, 0u);

  ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, &serial, nullptr, nullptr, fileSystem,
                                    sizeof fileSystem));
  EXPECT_STREQ(label, "VELMOR_1");
  EXPECT_EQ(serial, 0x11111111u);
  EXPECT_STREQ(fileSystem, "CDFS");

  // A buffer of 3 cannot hold "SYSTEM" and its zero (7 bytes).
  EXPECT_FALSE(GetVolumeInformationA("C:\\", label, 3, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
  EXPECT_FALSE(GetVolumeInformationA("Q:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  // An empty folder takes D:'s disc out. After that, both volume queries and file lookups on D:
  // fail with ERROR_NOT_READY.
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('D', "", "", 0));
  EXPECT_FALSE(GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  EXPECT_EQ(GetFileAttributesA("D:\\movie.dat"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  // Only a removable drive takes a disc; C: is fixed.
  EXPECT_FALSE(platform::test_hooks::ChangeDisc('C', Host("disc2"), "X", 1)) << "a fixed drive holds no disc";
}

TEST_F(Volumes, CurrentDirectoriesAreKeptPerDrive) {
  char buffer[MAX_PATH];
  // "C:\" is 3 characters; the returned length leaves out the zero.
  ASSERT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 3u);
  EXPECT_STREQ(buffer, "C:\\");

  WriteHost("c/Data/map.vlk", "map");
  WriteHost("disc1/Movies/intro.mov", "intro");
  // The host folder is c/Data, but the lookup ignores case. The current directory keeps the
  // caller's spelling with the letter upper-cased.
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\data"));
  EXPECT_EQ(GetCurrentDirectoryA(sizeof buffer, buffer), 7u);
  EXPECT_STREQ(buffer, "C:\\data");
  // A relative name is resolved against C:\data.
  ScopedHandle relative(CreateFileA("map.vlk", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(relative.valid());

  ASSERT_TRUE(SetCurrentDirectoryA("D:\\Movies"));
  // A bare "C:" returns to C:'s own current directory, which stayed while D: was current.
  ASSERT_TRUE(SetCurrentDirectoryA("C:"));  // back to drive C:'s own current directory
  GetCurrentDirectoryA(sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "C:\\data");
  // "D:intro.mov" is resolved against D:\Movies, the directory D: kept.
  EXPECT_NE(GetFileAttributesA("D:intro.mov"), INVALID_FILE_ATTRIBUTES) << "D:'s current directory is kept";
  // ".." from C:\data leads to C:\, and "DATA" then matches c/Data regardless of case.
  EXPECT_NE(GetFileAttributesA("..\\DATA\\map.vlk"), INVALID_FILE_ATTRIBUTES);

  // Too small a buffer is told the size needed, with its zero.
  EXPECT_EQ(GetCurrentDirectoryA(4, buffer), 8u);
  // A file is not a directory and gives ERROR_DIRECTORY; a missing folder gives
  // ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\data\\map.vlk"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  EXPECT_FALSE(SetCurrentDirectoryA("C:\\nowhere"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Volumes, TheTemporaryFolderIsPrivateAndNamedThroughItsDrive) {
  const char* saved = getenv("TMPDIR");
  const std::string previous = saved != nullptr ? saved : "";
  // TMPDIR points inside C:'s host folder, so the result can be named through C:.
  setenv("TMPDIR", Host("c/tmp").c_str(), 1);
  std::filesystem::create_directories(Host("c/tmp"));
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // The temporary path is a folder named after the user id, made inside TMPDIR.
  const std::string expected = "C:\\tmp\\velmor-" + std::to_string(getuid()) + "\\";
  EXPECT_EQ(std::string(buffer, length), expected);
  // Only the owner may use that folder: any group or other permission bit would fail this check.
  EXPECT_EQ(std::filesystem::status(Host("c/tmp/velmor-" + std::to_string(getuid()))).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  // A 3-byte buffer is told the full length plus one for the zero.
  EXPECT_EQ(GetTempPathA(3, buffer), expected.size() + 1);
  // TMPDIR is restored, or removed if it was unset, so later tests see the environment unchanged.
  if (saved != nullptr) setenv("TMPDIR", previous.c_str(), 1);
  else unsetenv("TMPDIR");
}

// Sends one MS-DOS request through VWIN32.
DIOC_REGISTERS DosRequest(HANDLE device, DWORD_PTR eax, DWORD_PTR ebx, DWORD_PTR ecx, DWORD_PTR edx) {
  // The carry flag is set before the call, so only a request that clears it counts as success.
  DIOC_REGISTERS registers{ebx, edx, ecx, eax, 0, 0, VWIN32_CARRY_FLAG};
  DWORD returned = 0;
  EXPECT_TRUE(DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers,
                              sizeof registers, &returned, nullptr));
  // A handled request writes back the whole register block.
  EXPECT_EQ(returned, sizeof registers);
  return registers;
}

// A set carry flag is how DOS reports a failure, with the error code left in EAX.
bool Carry(const DIOC_REGISTERS& registers) { return (registers.reg_Flags & VWIN32_CARRY_FLAG) != 0; }

TEST_F(Volumes, Vwin32LocksEjectsAndDescribesDrives) {
  ScopedHandle device(CreateFileA("\\\\.\\VWIN32", 0, 0, nullptr, 0, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  ASSERT_TRUE(device.valid());
  // DOS numbers drives from 1 for A:, so D: is 4 and Q: is 17.
  const DWORD_PTR driveD = 4;

  DRIVE_MAP_INFO info{};
  info.dmiAllocationLength = sizeof info;
  DIOC_REGISTERS answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_DRIVE_MAP_INFO,
                                     reinterpret_cast<DWORD_PTR>(&info));
  EXPECT_FALSE(Carry(answer));
  // Bit 0 of dmiFlags is set when the drive can be locked.
  EXPECT_EQ(info.dmiFlags & 1, 1) << "a CD-ROM can be locked";
  EXPECT_GE(info.dmiInt13Unit, 0x80) << "and is no floppy";

  // Byte 0 names the operation; byte 1 receives the lock count.
  BYTE lock[2] = {VWIN32_LOCK, 0};
  answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_LOCK_MEDIUM, reinterpret_cast<DWORD_PTR>(lock));
  EXPECT_FALSE(Carry(answer));
  EXPECT_EQ(lock[1], 1);
  // A locked disc stays in: neither the user nor an eject request takes it out.
  EXPECT_FALSE(platform::test_hooks::ChangeDisc('D', Host("disc2"), "VELMOR_2", 2));
  answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_EJECT_MEDIUM, 0);
  EXPECT_TRUE(Carry(answer));
  EXPECT_EQ(answer.reg_EAX, VWIN32_DOS_MEDIA_LOCKED);

  BYTE unlock[2] = {VWIN32_UNLOCK, 0};
  answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_LOCK_MEDIUM, reinterpret_cast<DWORD_PTR>(unlock));
  EXPECT_FALSE(Carry(answer));
  EXPECT_EQ(unlock[1], 0);
  answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_LOCK_MEDIUM, reinterpret_cast<DWORD_PTR>(unlock));
  // The count is already 0, so a further unlock reports failure.
  EXPECT_TRUE(Carry(answer)) << "unlocking an unlocked drive fails, which ends an unlock loop";

  // With the lock gone, the eject succeeds and leaves D: empty, so the volume query fails with
  // ERROR_NOT_READY.
  EXPECT_FALSE(Carry(DosRequest(device.get(), VWIN32_RESET_DRIVE, 0, 1, driveD)));
  EXPECT_FALSE(Carry(DosRequest(device.get(), VWIN32_GENERIC_IOCTL, driveD, VWIN32_EJECT_MEDIUM, 0)));
  EXPECT_EQ(GetVolumeInformationA("D:\\", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

  answer = DosRequest(device.get(), VWIN32_GENERIC_IOCTL, 17, VWIN32_EJECT_MEDIUM, 0);  // Q: is no drive
  EXPECT_TRUE(Carry(answer));
  EXPECT_EQ(answer.reg_EAX, VWIN32_DOS_INVALID_DRIVE);

  // A handle to an ordinary file is not the VWIN32 device, so DeviceIoControl refuses it with
  // ERROR_INVALID_HANDLE.
  ScopedHandle file(CreateFileA("C:\\file.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  DIOC_REGISTERS registers{};
  EXPECT_FALSE(DeviceIoControl(file.get(), VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers,
                               sizeof registers, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// One WM_DEVICECHANGE as the window saw it: the event plus the volume's unit mask and flags.
struct Notice {
  WPARAM event;
  DWORD unitMask;
  WORD flags;
};
// Filled by NoticeProcedure and cleared at the start of each PumpNotices.
std::vector<Notice> gNotices;

// Every device-change message is read as a volume broadcast, and the test checks that it is one.
// Any other message goes to the default procedure.
LRESULT NoticeProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DEVICECHANGE) {
    const auto* volume = reinterpret_cast<const DEV_BROADCAST_VOLUME*>(lParam);
    EXPECT_EQ(volume->dbcv_devicetype, DBT_DEVTYP_VOLUME);
    gNotices.push_back({wParam, volume->dbcv_unitmask, volume->dbcv_flags});
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Drains the thread's whole queue and returns only the notices recorded during this drain.
std::vector<Notice> PumpNotices() {
  gNotices.clear();
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  return gNotices;
}

TEST_F(Volumes, ChangingTheDiscTellsTheWindows) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = NoticeProcedure;
  windowClass.lpszClassName = "VolumeNoticeTest";
  ASSERT_NE(RegisterClassA(&windowClass), 0);
  HWND window = CreateWindowExA(0, "VolumeNoticeTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // Drains any earlier messages so the counts below see only the disc change.
  PumpNotices();

  WriteHost("disc2/DISC2.TXT", "two");
  // A lower-case letter names the drive as well.
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('d', Host("disc2"), "VELMOR_2", 0x2222));
  std::vector<Notice> notices = PumpNotices();
  // A single change posts a removal and then an arrival, in that order.
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_EQ(notices[0].event, DBT_DEVICEREMOVECOMPLETE);
  EXPECT_EQ(notices[1].event, DBT_DEVICEARRIVAL);
  for (const Notice& notice : notices) {
    // Bit 3 is D:, and DBTF_MEDIA marks a change of medium rather than of the drive itself.
    EXPECT_EQ(notice.unitMask, 1u << 3);
    EXPECT_EQ(notice.flags, DBTF_MEDIA);
  }
  char label[34];
  DWORD serial = 0;
  ASSERT_TRUE(GetVolumeInformationA("D:\\", label, sizeof label, &serial, nullptr, nullptr, nullptr, 0));
  EXPECT_STREQ(label, "VELMOR_2");
  EXPECT_EQ(serial, 0x2222u);
  EXPECT_NE(GetFileAttributesA("D:\\disc2.txt"), INVALID_FILE_ATTRIBUTES);

  // An eject request takes the disc out and tells the windows so.
  HANDLE device = CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, 0, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // Here 4 is D:. An eject only removes the disc, so it posts a removal with no arrival.
  EXPECT_FALSE(Carry(DosRequest(device, VWIN32_GENERIC_IOCTL, 4, VWIN32_EJECT_MEDIUM, 0)));
  CloseHandle(device);
  notices = PumpNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].event, DBT_DEVICEREMOVECOMPLETE);

  DestroyWindow(window);
  UnregisterClassA("VolumeNoticeTest", nullptr);
}

}  // namespace
}  // namespace platform::kernel::test

namespace platform::kernel::test {
namespace {

std::string LabelOfD() {
  char label[34] = "";
  if (!GetVolumeInformationA("D:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) return "<none>";
  return label;
}

TEST_F(Volumes, EditingTheTableChangesTheDiscsItNamesDifferently) {
  // C: and R: stay the same in every edit, so only D:'s section differs between versions of the
  // file.
  const std::string fixedAndRam = "[C]\nFolder=c\nLabel=SYSTEM\nSerial=1234-ABCD\nKind=fixed\n[R]\nKind=ramdisk\nFolder=ram\n";
  WriteHost("disc2/DISC2.TXT", "two");
  // The program took the first disc out itself: an edit elsewhere in the
  // file does not put it back.
  ASSERT_TRUE(platform::test_hooks::ChangeDisc('D', "", "", 0));
  // D:'s entry matches the file as last read (only a comment is added), so the disc the program
  // removed is not put back.
  WriteHost("volumes.ini", fixedAndRam + "[d:]\nKind=cdrom\nFolder=disc1\nLabel=VELMOR_1\nSerial=11111111\n; edited\n");
  // true skips the half-second wait between checks.
  NoticeVolumeTableEdits(true);
  EXPECT_EQ(LabelOfD(), "<none>");

  // The player names the second disc for D:.
  WriteHost("volumes.ini", fixedAndRam + "[d:]\nKind=cdrom\nFolder=disc2\nLabel=VELMOR_2\nSerial=2222\n");
  NoticeVolumeTableEdits(true);
  EXPECT_EQ(LabelOfD(), "VELMOR_2");
  EXPECT_NE(GetFileAttributesA("D:\\disc2.txt"), INVALID_FILE_ATTRIBUTES);
  NoticeVolumeTableEdits(true);  // the same file again changes nothing
  EXPECT_EQ(LabelOfD(), "VELMOR_2");

  // A locked drive keeps its disc.
  int count = 0;
  // The lock count becomes 1, so the edit below leaves VELMOR_2 in the drive.
  ASSERT_EQ(LockMedium('D', true, count), MediumChange::Done);
  WriteHost("volumes.ini", fixedAndRam + "[d:]\nKind=cdrom\nFolder=disc1\nLabel=VELMOR_1\nSerial=11111111\n");
  NoticeVolumeTableEdits(true);
  EXPECT_EQ(LabelOfD(), "VELMOR_2");
  ASSERT_EQ(LockMedium('D', false, count), MediumChange::Done);

  // An empty Folder takes the disc out.
  WriteHost("volumes.ini", fixedAndRam + "[d:]\nKind=cdrom\n");
  // With no Folder the drive is emptied, so the volume query fails.
  NoticeVolumeTableEdits(true);
  EXPECT_EQ(LabelOfD(), "<none>");
}

}  // namespace
}  // namespace platform::kernel::test
