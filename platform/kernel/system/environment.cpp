// The process environment, read as the original reads it.
#include <cstdlib>

#include "kernel/system/copy_out.h"
#include "win/kernel.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* value = name != nullptr ? std::getenv(name) : nullptr;
  if (value == nullptr) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  return platform::kernel::CopyOutText(value, size, buffer);
}
