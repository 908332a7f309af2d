// The one emulated display driver behind every DirectDraw object: what it
// reports, the lock all DirectDraw objects share, and the misbehaviour tests
// ask of it (platform/testing/directdraw.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/lock_order.h"
#include "platform/testing/directdraw.h"
#include "win/ddraw.h"

namespace platform::ddraw {

// Guards every DirectDraw object. Taken before the GDI lock; never held
// while window procedures may run (display changes) or while waiting.
std::unique_lock<RankedRecursiveMutex> LockDirectDraw();

test_hooks::DirectDrawDriverCaps DriverCaps();
// The driver's capabilities as DDCAPS (dwSize already checked by the caller).
void FillDriverCaps(DDCAPS* caps, bool emulation);

// The result a test asked this call to fail with, if any (uses it up).
std::optional<HRESULT> TakeInjectedFailure(const char* method);
// True when a call that does not wait must answer DDERR_WASSTILLDRAWING.
bool TakeBusy(bool waits);
// Changes whenever tests make every surface lost.
std::uint64_t LossEpoch();
bool VerticalBlankAvailable();
void RecordCooperativeLevel(HWND window, DWORD flags);

}  // namespace platform::ddraw
