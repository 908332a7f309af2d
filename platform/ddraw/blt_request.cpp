/*
 * Checks a DirectDraw Blt call's flags and effects structure before any drawing. It turns them
 * into a BltRequest that says whether the call fills, which raster operation it applies and which
 * surfaces that operation reads, or that carries the error to return. CheckAlignment separately
 * tests the destination and source rectangles against the driver's alignment caps.
 */
#include "ddraw/blt_request.h"

#include "ddraw/driver.h"
#include "gdi/rop.h"
#include "platform/testing/directdraw.h"

namespace platform::ddraw {
namespace {

// Any other flag makes ReadBltRequest refuse with DDERR_UNSUPPORTED.
constexpr DWORD kKnownFlags = DDBLT_ASYNC | DDBLT_WAIT | DDBLT_ROP | DDBLT_COLORFILL;

BltRequest Refused(HRESULT error) {
  BltRequest request;
  request.error = error;
  return request;
}

// A step of 0 imposes nothing. The left edge is tested against the boundary and the width against
// the size: with boundary 8 and size 4, left 12 fails (12 % 8 is 4), while left 16 with right 32
// passes.
bool Misaligned(LONG left, LONG right, std::uint32_t boundary, std::uint32_t size) {
  const auto misses = [](LONG value, std::uint32_t step) {
    return step != 0 && static_cast<long long>(value) % static_cast<long long>(step) != 0;
  };
  return misses(left, boundary) || misses(right - left, size);
}

}  // namespace

BltRequest ReadBltRequest(DWORD flags, const DDBLTFX* effects, bool hasSource) {
  if ((flags & ~kKnownFlags) != 0) return Refused(DDERR_UNSUPPORTED);
  const bool fill = (flags & DDBLT_COLORFILL) != 0;
  const bool rop = (flags & DDBLT_ROP) != 0;
  // Color fill and ROP exclude each other, and either one needs an effects structure whose dwSize
  // matches.
  if (fill && rop) return Refused(DDERR_INVALIDPARAMS);
  if ((fill || rop) && effects == nullptr) return Refused(DDERR_INVALIDPARAMS);
  if (effects != nullptr && effects->dwSize != sizeof(DDBLTFX)) return Refused(DDERR_INVALIDPARAMS);

  BltRequest request;
  request.waits = (flags & DDBLT_WAIT) != 0;
  // A fill reads no source, so it returns before any raster operation is consulted.
  if (fill) {
    request.fill = true;
    request.fillRaw = effects->dwFillColor;
    request.usesSource = false;
    return request;
  }
  if (rop) {
    request.rop = gdi::Rop3Index(effects->dwROP);
    // The driver keeps no brushes, so operations with a pattern are not offered.
    if (gdi::RopUsesPattern(request.rop)) return Refused(DDERR_NORASTEROPHW);
  }
  // Without DDBLT_ROP, the rop a BltRequest starts with decides what is read.
  request.usesSource = gdi::RopUsesSource(request.rop);
  request.usesDest = gdi::RopUsesDest(request.rop);
  if (request.usesSource && !hasSource) return Refused(DDERR_INVALIDPARAMS);
  return request;
}

HRESULT CheckAlignment(const RECT& dest, const RECT* source) {
  const test_hooks::DirectDrawDriverCaps caps = DriverCaps();
  // The destination is tested first and the source, when given, second; the first misalignment
  // returns DDERR_XALIGN.
  if (Misaligned(dest.left, dest.right, caps.alignBoundaryDest, caps.alignSizeDest)) return DDERR_XALIGN;
  if (source != nullptr && Misaligned(source->left, source->right, caps.alignBoundarySrc, caps.alignSizeSrc)) {
    return DDERR_XALIGN;
  }
  return DD_OK;
}

}  // namespace platform::ddraw
