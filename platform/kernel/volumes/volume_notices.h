// Device-change notices for the top-level windows of the process.
#pragma once

#include "win/types.h"

namespace platform::kernel {

// Posts WM_DEVICECHANGE (event: DBT_DEVICEARRIVAL or DBT_DEVICEREMOVECOMPLETE)
// for the medium of one drive to every top-level window.
void PostVolumeNotice(char letter, WPARAM event);

}  // namespace platform::kernel
