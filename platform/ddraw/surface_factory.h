// Reading a surface description into a new surface.
#pragma once

#include "ddraw/device.h"
#include "win/ddraw.h"

namespace platform::ddraw {

// The primary surface (DDSCAPS_PRIMARYSURFACE, no size or format) or an
// offscreen plain surface (size required; the display's format unless a
// pixel format is given). The description's dwSize is already checked.
HRESULT CreateSurfaceFor(const DevicePtr& device, const DDSURFACEDESC& desc, IDirectDrawSurface** surface);

}  // namespace platform::ddraw
