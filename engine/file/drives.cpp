// The drive table: one row per letter from A to the highest drive Windows
// reports, with each drive's kind, capabilities, medium lock and mutex.
#include <cctype>

#include "file/file_state.h"
#include "win/vwin32.h"

namespace vorlak::file {

namespace {

// What the VWIN32 drive map says of a drive; false when it cannot tell.
bool ReadDriveMap(std::uint16_t number, DRIVE_MAP_INFO* info) {
  // The VWIN32 device handle comes from the shared state; when it is missing, nothing is asked and
  // callers treat the drive as unmapped.
  HANDLE device = State().vwin32;
  if (device == nullptr) return false;
  *info = DRIVE_MAP_INFO{};
  info->dmiAllocationLength = sizeof(DRIVE_MAP_INFO);
  DIOC_REGISTERS registers{};
  registers.reg_EAX = VWIN32_GENERIC_IOCTL;
  registers.reg_EBX = number;
  registers.reg_ECX = VWIN32_DRIVE_MAP_INFO;
  registers.reg_EDX = reinterpret_cast<DWORD_PTR>(info);
  // The carry flag is set before the call and must come back cleared, so success needs both
  // DeviceIoControl returning true and the flag cleared afterwards.
  registers.reg_Flags = VWIN32_CARRY_FLAG;
  DWORD returned = 0;
  return DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers, sizeof registers,
                         &returned, nullptr) &&
         (registers.reg_Flags & VWIN32_CARRY_FLAG) == 0;
}

// Builds a drive's flag word from its GetDriveTypeA type: one kind plus capability bits, with the
// lockable bit taken from the drive map when it can be read.
std::uint16_t ClassifyDrive(std::uint16_t number, UINT type) {
  DRIVE_MAP_INFO map{};
  const bool mapped = ReadDriveMap(number, &map);
  std::uint16_t flags = 0;
  switch (type) {
    case DRIVE_FIXED: flags = kDriveKindFixed; break;
    case DRIVE_REMOTE: flags = kDriveKindNetwork | kDriveNetwork; break;
    case DRIVE_CDROM: flags = kDriveKindCdRom | kDriveCdRom | kDriveRemovableMedium; break;
    case DRIVE_RAMDISK: flags = kDriveKindRamDisk; break;
    default:
      // Every other type counts as a removable medium: an Int13 unit below 0x80 makes it a floppy
      // (unit 0x00 gives floppy, 0x81 gives removable), and an unreadable map gives removable.
      flags = kDriveRemovableMedium | (mapped && map.dmiInt13Unit < 0x80 ? kDriveKindFloppy : kDriveKindRemovable);
      break;
  }
  // Bit 0 of the map's flags marks the medium lockable; a drive whose map cannot be read never
  // gets this bit.
  if (mapped && (map.dmiFlags & 1) != 0) flags |= kDriveLockable;
  return flags;
}

}  // namespace

DriveEntry* DriveOfNumber(std::int32_t number) {
  std::vector<DriveEntry>& drives = State().drives;
  // Numbers are 1-based (1 is A); zero, negative numbers and numbers past the table give null, and
  // so do rows that are not present.
  if (number < 1 || static_cast<std::size_t>(number) > drives.size()) return nullptr;
  DriveEntry& drive = drives[static_cast<std::size_t>(number - 1)];
  return drive.Present() ? &drive : nullptr;
}

DriveEntry* DriveOfLetter(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return nullptr;
  // Letters are case-blind: 'c' becomes 'C' and then drive 3; any non-letter gives null.
  return DriveOfNumber(std::toupper(static_cast<unsigned char>(letter)) - 'A' + 1);
}

DriveEntry* DriveOfPath(std::string_view nativePath) {
  // Only paths that start with a letter and a colon name a drive: "C:\x" gives drive 3, while
  // "\\x" or "x" give null.
  if (nativePath.size() < 2 || nativePath[1] != ':') return nullptr;
  return DriveOfLetter(nativePath[0]);
}

FileErr BuildDriveTable() {
  FileState& state = State();
  const DWORD mask = GetLogicalDrives();
  std::size_t count = 0;
  // The table reaches the highest set bit, so gaps below it stay as default rows: mask 0b10101 (A,
  // C, E) gives a count of 5, with B and D left empty.
  for (std::size_t bit = 0; bit < 26; ++bit) {
    if ((mask & (DWORD{1} << bit)) != 0) count = bit + 1;
  }
  state.drives.assign(count, DriveEntry{});
  for (std::size_t index = 0; index < count; ++index) {
    const char letter = static_cast<char>('A' + index);
    const char root[] = {letter, ':', '\\', '\0'};
    const UINT type = GetDriveTypeA(root);
    // A letter with no root directory keeps its default row, with no mutex, number or flags.
    if (type == DRIVE_NO_ROOT_DIR) continue;
    DriveEntry& drive = state.drives[index];
    drive.lock = vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineDrive);
    // Returns at once; the rows filled so far keep their mutexes, and FreeDriveTable deletes every
    // lock that is not null.
    if (drive.lock == nullptr) return osGetThreadError();
    drive.number = static_cast<std::int32_t>(index + 1);
    drive.systemNumber = static_cast<std::uint16_t>(index + 1);
    drive.letter = static_cast<std::uint16_t>(letter);
    drive.flags = ClassifyDrive(drive.systemNumber, type);
    LockMedium(drive, false);
  }
  // Volumes are mounted once every drive has its row, so that a mount that
  // raises a request can name any drive.
  for (DriveEntry& drive : state.drives) {
    if (!drive.Present()) continue;
    // CD-ROMs are mounted at once even though they carry the removable-medium flag; of the other
    // drives, only those that are neither removable nor network are mounted now.
    const bool mountNow = drive.Kind() == kDriveKindCdRom || (!drive.Removable() && drive.Kind() != kDriveKindNetwork);
    if (mountNow) fileMountVolume(drive.number);
  }
  return 0;
}

void FreeDriveTable() {
  for (DriveEntry& drive : State().drives) {
    // Rows that were never filled have a null lock and are skipped.
    if (drive.lock != nullptr) osDeleteObject(drive.lock);
  }
  State().drives.clear();
}

}  // namespace vorlak::file

FileErr fileEnumDrives(FileDriveEnumProc callback, void* userData) {
  using namespace vorlak::file;
  // A null callback is not an error: nothing is called and success is returned.
  if (callback == nullptr) return SetError(0);
  for (const DriveEntry& drive : State().drives) {
    if (!drive.Present()) continue;
    // A copy: the callback must not be able to change the table.
    const std::int32_t number = drive.number;
    try {
      // A nonzero return from the callback stops the walk early and still reports success; an
      // exception stops it with kErrCallbackRaised.
      if (callback(&number, userData) != 0) break;
    } catch (...) {
      return SetError(kErrCallbackRaised);
    }
  }
  return SetError(0);
}

FileErr fileGetDriveInfo(std::int32_t driveNumber, DriveInfo* info) {
  using namespace vorlak::file;
  const DriveEntry* drive = DriveOfNumber(driveNumber);
  // An absent drive and a null info both give kFileErrBadDrive; on success the letter is cut to 8
  // bits and the third field is always 0.
  if (drive == nullptr || info == nullptr) return SetError(kFileErrBadDrive);
  *info = DriveInfo{drive->flags, static_cast<std::uint8_t>(drive->letter), 0, HandleOf(drive->volume)};
  return SetError(0);
}
