// Test interface: the built-in DirectDraw driver's reports and misbehaviour,
// so that callers' fallback paths can run.
#pragma once

#include <cstdint>
#include <string>

struct HWND__;

namespace platform::test_hooks {
#pragma GCC visibility push(default)

// ResetDirectDraw puts back the default driver: certified, blits from system
// memory, no alignment demands, no blit queue, a vertical blank, nothing
// failing, nothing busy.
struct DirectDrawDriverCaps {
  std::uint32_t caps;   // DDCAPS.dwCaps
  std::uint32_t caps2;  // DDCAPS.dwCaps2
  // Alignment demands in pixels (0: none). A demand is reported with its
  // DDCAPS_ALIGN* bit, and a blit that breaks it fails with DDERR_XALIGN.
  std::uint32_t alignBoundaryDest;
  std::uint32_t alignSizeDest;
  std::uint32_t alignBoundarySrc;
  std::uint32_t alignSizeSrc;
};
DirectDrawDriverCaps DefaultDirectDrawDriverCaps();
void SetDirectDrawDriverCaps(const DirectDrawDriverCaps& caps);
// The next `count` calls of the named method ("DirectDrawCreate",
// "QueryInterface", "GetCaps", "SetCooperativeLevel", "SetDisplayMode",
// "CreateSurface", "CreateClipper", "Blt", "Lock", "Unlock", "GetDC",
// "Restore", "SetClipper", "GetVerticalBlankStatus", "WaitForVerticalBlank",
// "EnumDisplayModes")
// return `result` (an HRESULT) and do nothing else.
void FailNextDirectDrawCalls(const std::string& method, std::int32_t result, int count = 1);
// The next `count` Blt or Lock calls made without DDBLT_WAIT / DDLOCK_WAIT
// answer DDERR_WASSTILLDRAWING; calls that wait are not refused.
void SetDirectDrawBusy(int count);
// Every DirectDraw surface becomes lost, as when another program took the
// display without changing the mode; Restore brings each back.
void LoseDirectDrawSurfaces();
// Without a vertical blank, GetVerticalBlankStatus and WaitForVerticalBlank
// answer E_NOTIMPL. With one, the blank begins every 1/60 s on the layer's
// clock (the manual clock when one is in use) and lasts a millisecond.
void SetVerticalBlankAvailable(bool available);
// The last SetCooperativeLevel that succeeded; a null window and 0 when none.
struct DirectDrawCooperativeLevel {
  HWND__* window;
  std::uint32_t flags;
};
DirectDrawCooperativeLevel LastDirectDrawCooperativeLevel();
void ResetDirectDraw();

#pragma GCC visibility pop
}  // namespace platform::test_hooks
