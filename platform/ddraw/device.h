// What a DirectDraw object shares with the surfaces it made. Surfaces keep
// it after the object is gone, and then refuse every call. (Fields are
// guarded by LockDirectDraw.)
#pragma once

#include <memory>
#include <optional>

#include "gdi/display.h"
#include "win/types.h"

namespace platform::ddraw {

struct Device {
  bool alive = true;
  HWND window = nullptr;
  DWORD cooperativeLevel = 0;  // 0 until SetCooperativeLevel
  bool primaryExists = false;
  int lockedSurfaces = 0;
  // The display mode before this object first changed it, put back by
  // RestoreDisplayMode and by the last Release.
  std::optional<gdi::DisplayMode> modeBeforeChange;
};

using DevicePtr = std::shared_ptr<Device>;

}  // namespace platform::ddraw
