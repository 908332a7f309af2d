// Media: checking that the right medium is in its drive, locking CD-ROM
// media while the program is active, ejecting, and the activation hook.
#include "file/file_state.h"
#include "win/vwin32.h"

namespace vorlak::file {

namespace {

// One VWIN32 request on a drive; false on failure.
bool DosRequest(DWORD_PTR function, DWORD_PTR minor, DWORD_PTR driveNumber, void* block) {
  // The carry flag is set before the call, so a request counts as done only when DeviceIoControl
  // succeeds and the call has cleared that flag. A missing VWIN32 handle fails every request at
  // once.
  HANDLE device = State().vwin32;
  if (device == nullptr) return false;
  DIOC_REGISTERS registers{};
  registers.reg_EAX = function;
  const bool reset = function == VWIN32_RESET_DRIVE;
  // A drive reset takes its drive number in EDX with EBX zero; every other request takes the drive
  // number in EBX and the parameter block's address in EDX.
  registers.reg_EBX = reset ? 0 : driveNumber;
  registers.reg_ECX = minor;
  registers.reg_EDX = reset ? driveNumber : reinterpret_cast<DWORD_PTR>(block);
  registers.reg_Flags = VWIN32_CARRY_FLAG;
  DWORD returned = 0;
  return DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &registers, sizeof registers, &registers, sizeof registers,
                         &returned, nullptr) &&
         (registers.reg_Flags & VWIN32_CARRY_FLAG) == 0;
}

bool LockRequest(const DriveEntry& drive, BYTE operation, BYTE* count) {
  // The first byte carries the lock or unlock operation; the second is where the lock count comes
  // back.
  BYTE block[2] = {operation, 0};
  const bool ok = DosRequest(VWIN32_GENERIC_IOCTL, VWIN32_LOCK_MEDIUM, drive.systemNumber, block);
  *count = block[1];
  return ok;
}

bool SameMedium(const MediumInfo& a, const MediumInfo& b) {
  // Two media are the same only when both the serial number and the label match, the label
  // compared ignoring case.
  return a.serial == b.serial && EqualsIgnoringCase(a.label, b.label);
}

// The drive holds this volume's medium: read it and compare.
FileErr Verify(DriveEntry& drive, VolumeRecord& volume, bool* right) {
  // The drive stays bound to this volume after a successful read, whether or not the medium turned
  // out to be the right one; only a failed read clears the binding.
  drive.volume = &volume;
  MediumInfo info;
  // For drive letter 'D' this builds the root "D:\".
  const char root[] = {static_cast<char>(drive.letter), ':', '\\', '\0'};
  if (const FileErr error = ReadMediumInfo(root, &drive, &info); error != 0) {
    drive.volume = nullptr;
    return error;
  }
  *right = SameMedium(info, volume.medium);
  return 0;
}

}  // namespace

void LockMedium(DriveEntry& drive, bool lock) {
  const FileState& state = State();
  // Only CD-ROM drives are ever locked or unlocked; any other kind returns here.
  if (drive.Kind() != kDriveKindCdRom) return;
  // A lock is wanted only while the program is active, so a lock request made while inactive
  // unlocks instead.
  const bool wanted = lock && state.active != 0;
  if (wanted == (drive.locked != 0)) return;
  // With media locking turned off, no new lock is taken, but unlocking below still runs.
  if (wanted && !state.mediaLocking) return;
  BYTE count = 0;
  if (wanted) {
    // The drive is marked locked only when the lock request succeeds.
    if (LockRequest(drive, VWIN32_LOCK, &count)) drive.locked = 1;
    return;
  }
  // Locks are counted: unlock until none is left. A failing device stops
  // the loop rather than spinning on it; the count is one byte.
  for (int attempt = 0; attempt < 256; ++attempt) {
    if (!LockRequest(drive, VWIN32_UNLOCK, &count) || count == 0) break;
  }
  // The drive is marked unlocked even if the loop stopped on a failing request.
  drive.locked = 0;
}

FileErr EjectMedium(DriveEntry& drive) {
  FileErr error = 0;
  // Unlocking first keeps this program's own lock from refusing the eject.
  LockMedium(drive, false);
  if (drive.Kind() == kDriveKindCdRom) {
    // The reset's result is ignored; only a failed eject is reported.
    DosRequest(VWIN32_RESET_DRIVE, 1, drive.systemNumber, nullptr);
    if (!DosRequest(VWIN32_GENERIC_IOCTL, VWIN32_EJECT_MEDIUM, drive.systemNumber, nullptr)) {
      error = kFileErrDriveLocked;
    }
  }
  // The binding is dropped for every drive kind, so the next CheckMedium verifies the medium
  // again.
  drive.volume = nullptr;
  return error;
}

FileErr CheckMedium(VolumeRecord* volume) {
  // A volume with no drive has no medium to check and counts as present.
  if (volume->drive == nullptr) return SetError(0);
  DriveEntry& drive = *volume->drive;
  // A locked drive is never stale; an unlocked removable one is read again once kVerifyIntervalMs
  // has passed since its last verification.
  const bool stale = drive.Removable() && drive.locked == 0 && osGetTime() - volume->lastVerified > kVerifyIntervalMs;
  if (drive.volume != volume || stale) {
    // The handle is taken before the loop so the volume can be looked up again after the request
    // hook has run.
    FileVolume* const handle = volume->Handle();
    for (;;) {
      bool right = false;
      if (const FileErr error = Verify(drive, *volume, &right); error != 0) return SetError(error);
      if (right) break;
      // The wrong medium is ejected before the hook asks for the right one, and the loop then
      // reads the drive again.
      EjectMedium(drive);
      if (!RaiseVolumeRequest(kVolumeRequestMissingVolume, &drive, volume, nullptr)) {
        return SetError(kFileErrMediumMissing);
      }
      // The hook may have unmounted the volume it was asked for.
      if (CheckVolume(handle) == nullptr) return SetError(kFileErrBadDrive);
    }
  }
  // Reached on a verified match, or when the drive was already bound to this volume and not stale.
  volume->lastVerified = osGetTime();
  drive.volume = volume;
  LockMedium(drive, true);
  return SetError(0);
}

void UnlockAllMedia() {
  const std::uint32_t now = osGetTime();
  for (DriveEntry& drive : State().drives) {
    if (drive.locked == 0) continue;
    LockMedium(drive, false);
    // Stamping the time gives each unlocked medium a full interval before it counts as stale.
    if (drive.volume != nullptr) drive.volume->lastVerified = now;
  }
}

void ActivationHook(std::uint16_t oldState, std::uint16_t newState) {
  FileState& state = State();
  // The previously installed hook runs first, so chained hooks see the change before this one
  // acts.
  if (state.previousActivateHook != nullptr) state.previousActivateHook(oldState, newState);
  state.active = newState;
  // Media are locked again by the next medium check.
  if (newState == 0) UnlockAllMedia();
}

}  // namespace vorlak::file

using namespace vorlak::file;

FileErr fileEjectMedia(std::int32_t driveNumber) {
  DriveEntry* drive = DriveOfNumber(driveNumber);
  if (drive == nullptr) return SetError(kFileErrBadDrive);
  return SetError(EjectMedium(*drive));
}

int fileSetMediaLocking(int on) {
  FileState& state = State();
  const int previous = state.mediaLocking ? 1 : 0;
  // Turning locking on locks nothing now; drives lock again at their next medium check.
  state.mediaLocking = on != 0;
  if (!state.mediaLocking) {
    for (DriveEntry& drive : state.drives) LockMedium(drive, false);
  }
  return previous;
}

FileVolumeRequestHook fileSetVolumeRequestHook(FileVolumeRequestHook hook) {
  FileState& state = State();
  // The old hook is returned so the caller can restore or chain it.
  FileVolumeRequestHook previous = state.requestHook;
  state.requestHook = hook;
  return previous;
}
