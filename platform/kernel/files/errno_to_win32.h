// The one translation from Linux error numbers to the Win32 errors that
// GetLastError reports for file, directory and volume calls.
#pragma once

#include "win/kernel.h"

namespace platform::kernel {

// Numbers without a closer match give ERROR_NOT_SUPPORTED.
DWORD Win32ErrorFromErrno(int error);

// SetLastError(Win32ErrorFromErrno(errno)); returns FALSE for "return Fail();".
BOOL FailWithErrno();
BOOL FailWith(DWORD win32Error);

}  // namespace platform::kernel
