// VWIN32: the Windows 95 device through which a program made MS-DOS drive
// requests (media lock, eject, drive reset, drive map information).
//
// Open it with CreateFileA("\\\\.\\VWIN32", ...) and send requests with
// DeviceIoControl(VWIN32_DIOC_DOS_IOCTL) on a register block.
#pragma once

#include "win/types.h"

inline constexpr DWORD VWIN32_DIOC_DOS_IOCTL = 1;

// Linux: every register is pointer-sized, so that EDX can carry the address
// of a parameter block as it did on the 32-bit system.
struct DIOC_REGISTERS {
  DWORD_PTR reg_EBX;
  DWORD_PTR reg_EDX;
  DWORD_PTR reg_ECX;
  DWORD_PTR reg_EAX;
  DWORD_PTR reg_EDI;
  DWORD_PTR reg_ESI;
  DWORD_PTR reg_Flags;
};

// The carry flag: set after a failed request, with the MS-DOS error in EAX.
inline constexpr DWORD_PTR VWIN32_CARRY_FLAG = 0x0001;

// EAX 0x440D (generic block device request), EBX the drive (1 = A), ECX the
// minor code, EDX the parameter block.
inline constexpr DWORD_PTR VWIN32_GENERIC_IOCTL = 0x440D;
inline constexpr DWORD_PTR VWIN32_LOCK_MEDIUM = 0x0848;     // EDX: {BYTE operation, BYTE lock count}
inline constexpr DWORD_PTR VWIN32_EJECT_MEDIUM = 0x0849;    // no block
inline constexpr DWORD_PTR VWIN32_DRIVE_MAP_INFO = 0x086F;  // EDX: DRIVE_MAP_INFO
// EAX 0x710D, ECX 1: reset the drive (flush), EDX the drive.
inline constexpr DWORD_PTR VWIN32_RESET_DRIVE = 0x710D;

inline constexpr BYTE VWIN32_LOCK = 0;
inline constexpr BYTE VWIN32_UNLOCK = 1;
inline constexpr BYTE VWIN32_LOCK_STATUS = 2;

struct DRIVE_MAP_INFO {
  BYTE dmiAllocationLength;  // set to 16 by the caller
  BYTE dmiInfoLength;
  BYTE dmiFlags;             // bit 0: the medium can be locked and ejected
  BYTE dmiInt13Unit;         // BIOS unit: below 0x80 a floppy, 0xFF none
  DWORD dmiAssociatedDriveMap;
  ULONGLONG dmiPartitionStartRBA;
};

// MS-DOS errors returned in EAX with the carry flag.
inline constexpr DWORD_PTR VWIN32_DOS_INVALID_FUNCTION = 0x01;
inline constexpr DWORD_PTR VWIN32_DOS_INVALID_DRIVE = 0x0F;
inline constexpr DWORD_PTR VWIN32_DOS_NOT_READY = 0x15;
inline constexpr DWORD_PTR VWIN32_DOS_MEDIA_LOCKED = 0xB1;
inline constexpr DWORD_PTR VWIN32_DOS_NOT_LOCKED = 0xB0;
