// What a Blt call asks for, read from its flags and effects before any
// surface is touched.
#pragma once

#include <cstdint>

#include "win/ddraw.h"

namespace platform::ddraw {

struct BltRequest {
  HRESULT error = DD_OK;  // the call's answer when the request is unusable
  bool fill = false;      // DDBLT_COLORFILL: fillRaw everywhere
  std::uint32_t fillRaw = 0;
  std::uint8_t rop = 0xCC;  // ROP3 index otherwise
  bool usesSource = true;
  bool usesDest = false;
  bool waits = false;
};

BltRequest ReadBltRequest(DWORD flags, const DDBLTFX* effects, bool hasSource);

// DDERR_XALIGN when the rects break the driver's alignment demands.
HRESULT CheckAlignment(const RECT& dest, const RECT* source);

}  // namespace platform::ddraw
