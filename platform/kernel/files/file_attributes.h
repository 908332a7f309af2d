// Windows attributes and times of what stat tells.
#pragma once

#include <sys/stat.h>

#include "kernel/volumes/volume_table.h"
#include "win/kernel.h"

namespace platform::kernel {

// DIRECTORY for folders; READONLY for files without owner write permission
// and for every file on a CD-ROM; NORMAL when nothing else applies.
DWORD AttributesOf(const struct stat& info, DriveKind kind);
// 100-nanosecond steps since 1 January 1601.
FILETIME FileTimeOf(const struct timespec& time);

}  // namespace platform::kernel
