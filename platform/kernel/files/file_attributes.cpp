/*
 * Turns what stat reports into Win32 attribute flags and FILETIME values for the find and file
 * calls.
 */
#include "kernel/files/file_attributes.h"

#include <cstdint>

namespace platform::kernel {

DWORD AttributesOf(const struct stat& info, DriveKind kind) {
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Only the owner's write bit is tested, so group and other bits never matter. A CD-ROM drive
  // makes every file read-only whatever its mode.
  if ((info.st_mode & S_IWUSR) == 0 || kind == DriveKind::CdRom) return FILE_ATTRIBUTE_READONLY;
  return FILE_ATTRIBUTE_NORMAL;
}

FILETIME FileTimeOf(const struct timespec& time) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  // At the Unix epoch (tv_sec 0, tv_nsec 0) this gives 11644473600 * 10000000 = 116444736000000000
  // steps.
  const std::int64_t steps = (static_cast<std::int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000 +
                             static_cast<std::int64_t>(time.tv_nsec) / 100;
  // Times before 1601 would give negative steps, so they are clamped to 0.
  const auto value = static_cast<std::uint64_t>(steps < 0 ? 0 : steps);
  return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

}  // namespace platform::kernel
