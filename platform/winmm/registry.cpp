// The registry calls, over an empty registry: the engine only reads from it,
// and on this system nothing was ever written there.
#include <initializer_list>

#include "win/advapi.h"

namespace {

bool IsRootKey(HKEY key) {
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
    if (key == root) return true;
  }
  return false;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  if (!IsRootKey(key)) return ERROR_INVALID_HANDLE;
  if (subKey != nullptr && *subKey != '\0') return ERROR_FILE_NOT_FOUND;
  *result = key;
  return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD) {
  return IsRootKey(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
}

LSTATUS RegCloseKey(HKEY key) { return IsRootKey(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE; }
