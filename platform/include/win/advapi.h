// ADVAPI32: the registry calls the engine makes to read the system's
// preferred playback device.
//
// Linux: the registry is empty. The predefined root keys exist and hold no
// subkey and no value, so every read fails as on a system where the value
// was never set.
#pragma once

#include "win/kernel.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;
using LPBYTE = BYTE*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000)));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001)));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002)));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003)));

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_READ = 0x20019;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr LSTATUS ERROR_MORE_DATA = 234;

WIN_CALLS_BEGIN
// A key that is not a root key gives ERROR_INVALID_HANDLE, a null result ERROR_INVALID_PARAMETER.
// Linux: a null or empty subkey opens the root key itself; any other gives ERROR_FILE_NOT_FOUND.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Linux: ERROR_FILE_NOT_FOUND for every value of a root key.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Linux: closing a root key succeeds and changes nothing.
LSTATUS RegCloseKey(HKEY key);
WIN_CALLS_END
