/*
 * Holds the state of the single emulated driver that every DirectDraw object in the process
 * shares: the reported caps, test-injected failures, a busy counter, a loss epoch, whether the
 * vertical blank works, and the last cooperative level. The state lives in a function-local static
 * guarded by one ranked recursive mutex. The platform side reads it through small locked
 * accessors, and the test_hooks side writes it under the same lock, so a hook set on one thread is
 * seen by the next DirectDraw call on any thread. ResetDirectDraw puts every field back to its
 * default except the loss epoch.
 */
#include "ddraw/driver.h"
#include "platform/testing/directdraw.h"

#include <map>
#include <string>

namespace platform::ddraw {
namespace {

// 8u << 20 is 8,388,608 bytes, reported as both total and free video memory for the driver. The
// emulation caps report zero.
constexpr DWORD kVideoMemoryBytes = 8u << 20;

struct DriverState {
  test_hooks::DirectDrawDriverCaps caps = test_hooks::DefaultDirectDrawDriverCaps();
  // Each entry maps a method name to the result to fail with and the calls left. std::less<> lets
  // find take a const char* without building a std::string.
  std::map<std::string, std::pair<HRESULT, int>, std::less<>> failures;
  int busyCalls = 0;
  std::uint64_t lossEpoch = 0;
  bool verticalBlank = true;
  test_hooks::DirectDrawCooperativeLevel level{nullptr, 0};
};

RankedRecursiveMutex& Mutex() {
  static RankedRecursiveMutex mutex{LockRank::kDirectDraw};
  return mutex;
}

DriverState& State() {
  static DriverState state;
  return state;
}

// Raster operations that need no pattern: the driver has no brushes.
void FillRops(DWORD* rops) {
  for (int rop = 0; rop < 256; ++rop) {
    // A ROP3 ignores the pattern when its high and low nibbles match: 0xCC (C and C) is offered,
    // while 0xF0 (F against 0) needs a pattern and is left out.
    const bool usesPattern = ((rop >> 4) ^ rop) & 0x0F;
    if (!usesPattern) rops[rop / 32] |= 1u << (rop % 32);
  }
}

}  // namespace

// A unique_lock lets callers unlock early. The mutex is recursive, so a holder may call the locked
// accessors again.
std::unique_lock<RankedRecursiveMutex> LockDirectDraw() { return std::unique_lock(Mutex()); }

test_hooks::DirectDrawDriverCaps DriverCaps() {
  auto lock = LockDirectDraw();
  return State().caps;
}

void FillDriverCaps(DDCAPS* out, bool emulation) {
  // DriverCaps takes and drops the lock itself, so the rest of this function works on a copy.
  const test_hooks::DirectDrawDriverCaps caps = DriverCaps();
  // Only the caller's dwSize survives the reset; every other field starts at zero.
  const DWORD size = out->dwSize;
  *out = DDCAPS{};
  out->dwSize = size;
  out->dwCaps = caps.caps;
  out->dwCaps2 = emulation ? 0 : caps.caps2;
  const auto demand = [&](DWORD value, DWORD bit, DWORD* field) {
    // A zero alignment means no demand, so its bit stays clear. A value such as 4 sets the bit and
    // the matching field.
    if (value == 0) return;
    out->dwCaps |= bit;
    *field = value;
  };
  demand(caps.alignBoundaryDest, DDCAPS_ALIGNBOUNDARYDEST, &out->dwAlignBoundaryDest);
  demand(caps.alignSizeDest, DDCAPS_ALIGNSIZEDEST, &out->dwAlignSizeDest);
  demand(caps.alignBoundarySrc, DDCAPS_ALIGNBOUNDARYSRC, &out->dwAlignBoundarySrc);
  demand(caps.alignSizeSrc, DDCAPS_ALIGNSIZESRC, &out->dwAlignSizeSrc);
  FillRops(out->dwRops);
  FillRops(out->dwSVBRops);
  out->ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_SYSTEMMEMORY |
                        DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_WRITEONLY;
  out->dwVidMemTotal = emulation ? 0 : kVideoMemoryBytes;
  out->dwVidMemFree = out->dwVidMemTotal;
  // Set after the alignment bits are added, so the system-to-video caps include them too.
  out->dwSVBCaps = out->dwCaps;
}

std::optional<HRESULT> TakeInjectedFailure(const char* method) {
  auto lock = LockDirectDraw();
  auto& failures = State().failures;
  const auto found = failures.find(method);
  if (found == failures.end()) return std::nullopt;
  const HRESULT result = found->second.first;
  // With a count of 2, the first call leaves 1, the second reaches 0 and erases the entry, and the
  // third finds nothing.
  if (--found->second.second <= 0) failures.erase(found);
  return result;
}

bool TakeBusy(bool waits) {
  auto lock = LockDirectDraw();
  // Calls that wait are never told the driver is busy, and they do not use up the count.
  if (waits || State().busyCalls <= 0) return false;
  --State().busyCalls;
  return true;
}

std::uint64_t LossEpoch() {
  auto lock = LockDirectDraw();
  return State().lossEpoch;
}

bool VerticalBlankAvailable() {
  auto lock = LockDirectDraw();
  return State().verticalBlank;
}

void RecordCooperativeLevel(HWND window, DWORD flags) {
  auto lock = LockDirectDraw();
  State().level = {window, flags};
}

}  // namespace platform::ddraw

namespace platform::test_hooks {

DirectDrawDriverCaps DefaultDirectDrawDriverCaps() {
  return DirectDrawDriverCaps{DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_BLTCOLORFILL | DDCAPS_CANCLIP |
                                  DDCAPS_CANCLIPSTRETCHED | DDCAPS_CANBLTSYSMEM,
                              DDCAPS2_CERTIFIED, 0, 0, 0, 0};
}

void SetDirectDrawDriverCaps(const DirectDrawDriverCaps& caps) {
  auto lock = ddraw::LockDirectDraw();
  ddraw::State().caps = caps;
}

void FailNextDirectDrawCalls(const std::string& method, std::int32_t result, int count) {
  auto lock = ddraw::LockDirectDraw();
  // A count of zero or less clears any pending failure for the method instead of queuing one.
  if (count <= 0) {
    ddraw::State().failures.erase(method);
    return;
  }
  ddraw::State().failures[method] = {result, count};
}

void SetDirectDrawBusy(int count) {
  auto lock = ddraw::LockDirectDraw();
  ddraw::State().busyCalls = count;
}

void LoseDirectDrawSurfaces() {
  auto lock = ddraw::LockDirectDraw();
  ++ddraw::State().lossEpoch;
}

void SetVerticalBlankAvailable(bool available) {
  auto lock = ddraw::LockDirectDraw();
  ddraw::State().verticalBlank = available;
}

DirectDrawCooperativeLevel LastDirectDrawCooperativeLevel() {
  auto lock = ddraw::LockDirectDraw();
  return ddraw::State().level;
}

void ResetDirectDraw() {
  auto lock = ddraw::LockDirectDraw();
  ddraw::DriverState& state = ddraw::State();
  // The epoch is kept across the reset, so a surface made before it is not counted as lost by the
  // reset alone.
  const std::uint64_t epoch = state.lossEpoch;
  state = ddraw::DriverState{};
  state.lossEpoch = epoch;  // surfaces still alive keep their loss state
}

}  // namespace platform::test_hooks
