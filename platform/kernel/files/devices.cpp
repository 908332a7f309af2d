/*
 * Emulates the VWIN32 device. OpenDevice accepts only the "\\.\VWIN32" name and returns a handle
 * to an empty kernel object. DeviceIoControl on such a handle copies the caller's register block,
 * runs one MS-DOS drive request on the copy, and writes the copy to the output block. DosRequest
 * picks the drive (from EDX for a reset, otherwise from EBX, with 1 = A). It sends the generic
 * block-device minor codes to drive-map information, media lock or eject, which act on the volume
 * table's drives. Results follow the MS-DOS convention: carry clear on success, carry set with the
 * error in EAX on failure.
 */
#include "kernel/files/devices.h"

#include <strings.h>

#include <cstring>

#include "kernel/threads/kernel_object.h"
#include "kernel/volumes/volume_table.h"
#include "win/vwin32.h"

namespace platform::kernel {

namespace {

// Holds no state; it only marks a handle as the VWIN32 device, so DeviceIoControl can tell it
// apart from other handles.
class Vwin32Device final : public KernelObject {};

void Succeed(DIOC_REGISTERS& registers) { registers.reg_Flags &= ~VWIN32_CARRY_FLAG; }

// Registers other than EAX and the flags are left as the caller passed them.
void FailRequest(DIOC_REGISTERS& registers, DWORD_PTR dosError) {
  registers.reg_EAX = dosError;
  registers.reg_Flags |= VWIN32_CARRY_FLAG;
}

// Drive numbers start at 1: 1 is A, 3 is C, 26 is Z. 0 and anything above 26 give '\0'.
char LetterOfDrive(DWORD_PTR number) {
  return number >= 1 && number <= 26 ? static_cast<char>('A' + number - 1) : '\0';
}

// EDX carries the address of the caller's record, and its dmiAllocationLength must cover the whole
// 16-byte record. A CD-ROM is reported as lockable and ejectable with no BIOS unit (0xFF). Any
// other drive is reported as BIOS hard disk unit 0x80.
void DriveMapInformation(DIOC_REGISTERS& registers, const Drive& drive) {
  auto* info = reinterpret_cast<DRIVE_MAP_INFO*>(registers.reg_EDX);
  if (info == nullptr || info->dmiAllocationLength < sizeof(DRIVE_MAP_INFO)) {
    FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION);
    return;
  }
  const bool cd = drive.kind == DriveKind::CdRom;
  info->dmiInfoLength = sizeof(DRIVE_MAP_INFO);
  info->dmiFlags = cd ? 1 : 0;
  info->dmiInt13Unit = cd ? 0xFF : 0x80;
  info->dmiAssociatedDriveMap = 0;
  info->dmiPartitionStartRBA = 0;
  Succeed(registers);
}

// Byte 0 of the block is the operation and byte 1 receives the lock count. A status query (2)
// skips LockMedium and reports the drive's current count. Lock and unlock pass the count to
// LockMedium, and the value it holds afterwards is returned in byte 1.
void LockOrUnlock(DIOC_REGISTERS& registers, const Drive& drive) {
  auto* block = reinterpret_cast<BYTE*>(registers.reg_EDX);
  if (block == nullptr || block[0] > VWIN32_LOCK_STATUS) {
    FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION);
    return;
  }
  int count = drive.lockCount;
  MediumChange result = MediumChange::Done;
  if (block[0] != VWIN32_LOCK_STATUS) result = LockMedium(drive.letter, block[0] == VWIN32_LOCK, count);
  switch (result) {
    case MediumChange::Done:
      block[1] = static_cast<BYTE>(count);
      Succeed(registers);
      return;
    case MediumChange::NotLocked: FailRequest(registers, VWIN32_DOS_NOT_LOCKED); return;
    case MediumChange::Empty: FailRequest(registers, VWIN32_DOS_NOT_READY); return;
    default: FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION); return;
  }
}

// Ejecting means changing the drive's medium to an empty Medium; a locked drive refuses with
// MS-DOS error 0xB1.
void Eject(DIOC_REGISTERS& registers, const Drive& drive) {
  switch (ChangeMedium(drive.letter, Medium{})) {
    case MediumChange::Done: Succeed(registers); return;
    case MediumChange::Locked: FailRequest(registers, VWIN32_DOS_MEDIA_LOCKED); return;
    default: FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION); return;
  }
}

// One MS-DOS request on the register block.
void DosRequest(DIOC_REGISTERS& registers) {
  // Only the low 16 bits are compared, so upper bits in EAX are ignored. A 0x710D reset takes its
  // drive in EDX, while 0x440D requests take it in EBX.
  const DWORD_PTR function = registers.reg_EAX & 0xFFFF;
  const bool reset = function == VWIN32_RESET_DRIVE;
  const std::optional<Drive> drive = FindDrive(LetterOfDrive(reset ? registers.reg_EDX : registers.reg_EBX));
  if (!drive) {
    FailRequest(registers, VWIN32_DOS_INVALID_DRIVE);
    return;
  }
  if (reset) {
    Succeed(registers);  // nothing is cached to flush
    return;
  }
  if (function != VWIN32_GENERIC_IOCTL) {
    FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION);
    return;
  }
  // Only the low 16 bits of ECX select the minor code.
  switch (registers.reg_ECX & 0xFFFF) {
    case VWIN32_DRIVE_MAP_INFO: DriveMapInformation(registers, *drive); return;
    case VWIN32_LOCK_MEDIUM: LockOrUnlock(registers, *drive); return;
    case VWIN32_EJECT_MEDIUM: Eject(registers, *drive); return;
    default: FailRequest(registers, VWIN32_DOS_INVALID_FUNCTION); return;
  }
}

}  // namespace

// Checks only the "\\.\" prefix; OpenDevice then skips those four characters.
bool IsDeviceName(const char* fileName) { return std::strncmp(fileName, "\\\\.\\", 4) == 0; }

HANDLE OpenDevice(const char* fileName) {
  // The comparison ignores case, so "\\.\vwin32" opens the device too.
  if (strcasecmp(fileName + 4, "VWIN32") != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = InsertHandle(std::make_shared<Vwin32Device>());
  // A null handle from InsertHandle is reported as the handle table being full.
  SetLastError(handle != nullptr ? ERROR_SUCCESS : ERROR_TOO_MANY_OPEN_FILES);
  return handle != nullptr ? handle : INVALID_HANDLE_VALUE;
}

}  // namespace platform::kernel

BOOL DeviceIoControl(HANDLE device, DWORD controlCode, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                     LPDWORD returned, LPVOID) {
  // Zeroed first, so every failure reports zero bytes returned.
  if (returned != nullptr) *returned = 0;
  if (!platform::kernel::LookupHandleAs<platform::kernel::Vwin32Device>(device)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Both blocks must hold a full DIOC_REGISTERS. The request runs on a local copy that is written
  // out only afterwards, so in and out may be the same block.
  if (controlCode != VWIN32_DIOC_DOS_IOCTL || in == nullptr || inSize < sizeof(DIOC_REGISTERS) ||
      out == nullptr || outSize < sizeof(DIOC_REGISTERS)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DIOC_REGISTERS registers;
  std::memcpy(&registers, in, sizeof registers);
  platform::kernel::DosRequest(registers);
  std::memcpy(out, &registers, sizeof registers);
  if (returned != nullptr) *returned = sizeof registers;
  return TRUE;
}
