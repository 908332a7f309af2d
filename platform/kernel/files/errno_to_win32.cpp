/*
 * Translates POSIX errno values into Win32 error codes with a linear search of a fixed table. It
 * also provides two helpers that set the thread's last error and return FALSE, so a failing call
 * can end in one statement.
 */
#include "kernel/files/errno_to_win32.h"

#include <cerrno>

namespace platform::kernel {

namespace {

struct ErrnoMapping {
  int errnoValue;
  DWORD win32Error;
};

// ENOENT is "file not found"; callers that know a folder of the path is
// missing report ERROR_PATH_NOT_FOUND themselves, as the original does.
constexpr ErrnoMapping kErrnoTable[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EROFS, ERROR_WRITE_PROTECT},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENXIO, ERROR_NOT_READY},
    {ENODEV, ERROR_NOT_READY},
    {ENOMEDIUM, ERROR_NOT_READY},
    {EIO, ERROR_GEN_FAILURE},
    {EAGAIN, ERROR_LOCK_VIOLATION},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
};

}  // namespace

DWORD Win32ErrorFromErrno(int error) {
  for (const ErrnoMapping& mapping : kErrnoTable) {
    if (mapping.errnoValue == error) return mapping.win32Error;
  }
  // Any errno absent from the table, such as ESPIPE, falls through to this code.
  return ERROR_NOT_SUPPORTED;
}

// Must run right after the failing host call, before another call can overwrite errno.
BOOL FailWithErrno() { return FailWith(Win32ErrorFromErrno(errno)); }

// Always returns FALSE, so callers can write "return FailWith(code);" from a BOOL function.
BOOL FailWith(DWORD win32Error) {
  SetLastError(win32Error);
  return FALSE;
}

}  // namespace platform::kernel
