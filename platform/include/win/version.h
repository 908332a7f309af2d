// VERSION: a file's version information.
#pragma once

#include "win/types.h"

// Set by GetFileVersionInfoSizeA for a file without version information.
inline constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;
inline constexpr DWORD VS_FFI_STRUCVERSION = 0x00010000;
inline constexpr DWORD VOS__WINDOWS32 = 0x00000004;
inline constexpr DWORD VFT_DLL = 0x00000002;

// 52 bytes.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major in the high word, minor in the low word
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};

WIN_CALLS_BEGIN
// Linux: the layer's built-in libraries carry version information (for now
// DSOUND.DLL, version 4.03.00.1096), found by base name with or without a
// folder; so do loaded modules whose resource table holds a version (our
// resource tool's "version"), found as GetModuleHandleA finds them. Every
// other file answers 0 with ERROR_RESOURCE_TYPE_NOT_FOUND.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
// Linux: size below GetFileVersionInfoSizeA's: FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Linux: only "\\" (the VS_FIXEDFILEINFO) is answered.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);
WIN_CALLS_END
