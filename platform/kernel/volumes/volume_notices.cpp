#include "kernel/volumes/volume_notices.h"

#include <array>

#include "win/dbt.h"
#include "win/user.h"

namespace platform::kernel {

namespace {

// One constant record per drive: a posted notice may be read long after
// the change, so its record must outlive any one call.
const std::array<DEV_BROADCAST_VOLUME, 26>& VolumeRecords() {
  static const std::array<DEV_BROADCAST_VOLUME, 26> records = [] {
    std::array<DEV_BROADCAST_VOLUME, 26> made{};
    for (std::size_t i = 0; i < made.size(); ++i) {
      made[i] = DEV_BROADCAST_VOLUME{sizeof(DEV_BROADCAST_VOLUME), DBT_DEVTYP_VOLUME, 0, DWORD{1} << i, DBTF_MEDIA};
    }
    return made;
  }();
  return records;
}

struct Notice {
  WPARAM event;
  LPARAM record;
};

BOOL PostNotice(HWND window, LPARAM param) {
  const auto* notice = reinterpret_cast<const Notice*>(param);
  PostMessageA(window, WM_DEVICECHANGE, notice->event, notice->record);
  return TRUE;
}

}  // namespace

// Posted, not sent, to every top-level window of the process: a change may
// come from a worker thread while the windows' thread waits for it, and the
// original delivers notices after the change in the same way.
void PostVolumeNotice(char letter, WPARAM event) {
  if (letter < 'A' || letter > 'Z') return;
  const Notice notice{event, reinterpret_cast<LPARAM>(&VolumeRecords()[static_cast<std::size_t>(letter - 'A')])};
  EnumWindows(PostNotice, reinterpret_cast<LPARAM>(&notice));
}

}  // namespace platform::kernel
