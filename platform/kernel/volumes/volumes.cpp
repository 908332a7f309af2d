// Drives and volumes: GetLogicalDrives, GetDriveTypeA, GetVolumeInformationA,
// SetErrorMode.
#include <atomic>
#include <cctype>
#include <cstring>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/host_paths.h"
#include "kernel/files/win_paths.h"
#include "kernel/volumes/volume_table.h"

using platform::kernel::Drive;
using platform::kernel::DriveKind;
using platform::kernel::FailWith;

namespace {

// The drive of a root path ("X:\", either separator; null for the current
// drive's root); nullopt for anything else.
std::optional<char> RootLetter(LPCSTR rootPathName, bool allowBareDrive) {
  // A null name means the root of the current drive, taken from CurrentDirectory; nothing else in
  // the name is looked at then.
  if (rootPathName == nullptr) return platform::kernel::CurrentDirectory().drive;
  const std::size_t length = std::strlen(rootPathName);
  // Only a length of 3 with a separator counts as a root, or a length of 2 when allowBareDrive is
  // set. So "d:/" gives 'D', "R:" is accepted only by callers that allow it, and "C:\app" (length
  // 6) gives nullopt.
  const bool drive = length >= 2 && std::isalpha(static_cast<unsigned char>(rootPathName[0])) && rootPathName[1] == ':';
  const bool root = length == 3 && (rootPathName[2] == '\\' || rootPathName[2] == '/');
  if (!drive || !(root || (allowBareDrive && length == 2))) return std::nullopt;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(rootPathName[0])));
}

// A null buffer means the caller does not want this value, so it counts as success. Otherwise the
// text and its terminating zero must fit: "SYSTEM" needs 7, so a size of 3 fails and nothing is
// written.
bool CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  if (buffer == nullptr) return true;
  if (text.size() + 1 > size) return false;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

// Kept only so SetErrorMode can hand back the previous mode. Being atomic, each concurrent call
// gets the mode that was in place before its own.
std::atomic<UINT> gErrorMode{0};

}  // namespace

// Bit 0 is A, so the default table with only C: gives 1 << 2.
DWORD GetLogicalDrives() { return platform::kernel::DriveMask(); }

UINT GetDriveTypeA(LPCSTR rootPathName) {
  const std::optional<char> letter = RootLetter(rootPathName, /*allowBareDrive=*/true);
  const std::optional<Drive> drive = letter ? platform::kernel::FindDrive(*letter) : std::nullopt;
  // Unknown letters and paths that are not roots both give DRIVE_NO_ROOT_DIR. The medium is not
  // looked at, so an empty CD-ROM drive still reports DRIVE_CDROM.
  if (!drive) return DRIVE_NO_ROOT_DIR;
  switch (drive->kind) {
    case DriveKind::CdRom: return DRIVE_CDROM;
    case DriveKind::RamDisk: return DRIVE_RAMDISK;
    case DriveKind::Fixed: return DRIVE_FIXED;
  }
  // Reached only if kind holds a value outside the three the switch lists.
  return DRIVE_UNKNOWN;
}

BOOL GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
                           LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
                           LPSTR fileSystemNameBuffer, DWORD fileSystemNameSize) {
  // No network share can be reached from here.
  if (rootPathName != nullptr && (rootPathName[0] == '\\' || rootPathName[0] == '/') &&
      (rootPathName[1] == '\\' || rootPathName[1] == '/')) {
    // A name starting with two separators ("\\server\share") is refused before any drive parsing.
    return FailWith(ERROR_BAD_NETPATH);
  }
  const std::optional<char> letter = RootLetter(rootPathName, /*allowBareDrive=*/false);
  // Unlike GetDriveTypeA, a bare "C:" is refused here: only "X:\" or "X:/" names a volume.
  if (!letter) return FailWith(ERROR_INVALID_NAME);
  // Locating the root checks that the drive exists and holds a medium.
  const std::optional<platform::kernel::HostLocation> root = platform::kernel::Locate({*letter, {}});
  // Locate has already set the last error: the tests see ERROR_PATH_NOT_FOUND for a letter the
  // table lacks and ERROR_NOT_READY for an empty drive.
  if (!root) return FALSE;
  const Drive& drive = root->drive;
  const char* fileSystem = drive.kind == DriveKind::CdRom ? "CDFS" : drive.kind == DriveKind::RamDisk ? "FAT" : "NTFS";
  // The label is copied first. If it does not fit, the file system buffer is left untouched; if
  // only the file system name fails, the label has already been written.
  if (!CopyText(drive.medium.label, volumeNameBuffer, volumeNameSize) ||
      !CopyText(fileSystem, fileSystemNameBuffer, fileSystemNameSize)) {
    return FailWith(ERROR_BAD_LENGTH);
  }
  if (volumeSerialNumber != nullptr) *volumeSerialNumber = drive.medium.serial;
  if (maximumComponentLength != nullptr) *maximumComponentLength = drive.kind == DriveKind::CdRom ? 110 : 255;
  // Only case preservation is claimed, so callers see names compared without regard to case.
  if (fileSystemFlags != nullptr) *fileSystemFlags = FS_CASE_IS_PRESERVED;
  // A success clears any error left over from earlier calls.
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Returns the mode in force before this call.
UINT SetErrorMode(UINT mode) { return gErrorMode.exchange(mode); }
