// The machine's own file descriptor behind a file handle, for readers that
// read at explicit offsets (pread) from several threads without sharing a
// file position. The file is still opened through CreateFileA, so its path
// is found as every other path is (drive table, names without regard to
// case, the per-user overlay).
#pragma once

#include "win/types.h"

extern "C" {
#pragma GCC visibility push(default)
// A duplicate of the descriptor behind a handle from CreateFileA, owned by
// the caller (who closes it), close-on-exec; it stays valid after the
// handle is closed. -1 with ERROR_INVALID_HANDLE for a handle that is no
// file, ERROR_TOO_MANY_OPEN_FILES when the process has no descriptor left.
int platformDuplicateFileDescriptor(HANDLE file);
#pragma GCC visibility pop
}
