/*
 * Hands out a close-on-exec duplicate of a file handle's host descriptor; the caller owns it and
 * must close it.
 */
#include "platform/file_descriptors.h"

#include <fcntl.h>

#include "kernel/files/errno_to_win32.h"
#include "kernel/files/file_object.h"

int platformDuplicateFileDescriptor(HANDLE file) {
  const auto object = platform::kernel::LookupFile(file);
  // LookupFile has already set ERROR_INVALID_HANDLE.
  if (!object) return -1;
  const int copy = fcntl(object->Fd(), F_DUPFD_CLOEXEC, 0);
  if (copy < 0) platform::kernel::FailWithErrno();
  return copy;
}
