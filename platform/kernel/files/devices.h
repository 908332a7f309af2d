// Device names ("\\.\NAME") for CreateFileA. Only VWIN32 exists: it takes
// the MS-DOS drive requests a Windows 95 program makes for CD-ROM media.
#pragma once

#include "win/kernel.h"

namespace platform::kernel {

bool IsDeviceName(const char* fileName);
// A handle to the device, or INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
// for a device that does not exist here.
HANDLE OpenDevice(const char* fileName);

}  // namespace platform::kernel
