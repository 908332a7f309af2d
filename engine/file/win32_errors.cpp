// Win32 errors in the file manager's terms.
#include "file/file_state.h"

namespace vorlak::file {

FileErr MapWin32Error(DWORD error) {
  switch (error) {
    case 0: return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES: return kFileErrNotFound;
    case ERROR_PATH_NOT_FOUND: return kFileErrPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_DIR_NOT_EMPTY: return kFileErrAccessDenied;
    case ERROR_INVALID_ACCESS: return kFileErrWrongKind;
    case ERROR_INVALID_DRIVE: return kFileErrBadDrive;
    case 16:  // ERROR_CURRENT_DIRECTORY
      return kFileErrInUse;
    case ERROR_WRITE_PROTECT: return kFileErrWriteProtected;
    case ERROR_NOT_READY:
    case 34:   // ERROR_WRONG_DISK
    case 107:  // ERROR_DISK_CHANGE
      return kFileErrMediumMissing;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return kFileErrSharing;
    case ERROR_HANDLE_EOF: return kFileErrEndOfFile;
    case 39:  // ERROR_HANDLE_DISK_FULL
    case ERROR_DISK_FULL: return kFileErrDiskFull;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return kFileErrExists;
    case ERROR_DRIVE_LOCKED: return kFileErrDriveLocked;
    // No network share can be reached from here: a network path is simply
    // a bad one, not a failure worth asking the user about.
    case ERROR_BAD_NETPATH:
    case 67:   // ERROR_BAD_NET_NAME
    case 111:  // ERROR_BUFFER_OVERFLOW
    case ERROR_FILENAME_EXCED_RANGE: return kFileErrBadPath;
    case ERROR_DIRECTORY: return kFileErrBadName;
    default: return kFileErrSystem;
  }
}

}  // namespace vorlak::file
