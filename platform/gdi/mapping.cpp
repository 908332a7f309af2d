// Mapping modes: MM_TEXT and MM_ANISOTROPIC, origins, extents and the
// conversions between logical and device points.
#include <type_traits>

#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// Runs change on the DC's current state under the GDI lock; an unknown DC gives FALSE without
// calling it.
template <typename Change>
BOOL WithState(HDC dc, Change change) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return FALSE;
  return change(context->state);
}

// Stores one origin or extent of the current state; previous gets the old value before any check,
// so it is filled even when the call then ignores or refuses the new value.
template <typename Pair>
BOOL SetPair(HDC dc, Pair DcState::*field, Pair value, Pair* previous) {
  return WithState(dc, [&](DcState& s) {
    if (previous != nullptr) *previous = s.*field;
    if constexpr (std::is_same_v<Pair, SIZE>) {
      // Extents mean nothing under MM_TEXT, and a zero extent would divide
      // by zero in every conversion.
      if (s.mapMode == MM_TEXT) return TRUE;
      if (value.cx == 0 || value.cy == 0) return FALSE;
    }
    s.*field = value;
    return TRUE;
  });
}

template <typename Pair>
BOOL GetPair(HDC dc, Pair DcState::*field, Pair* out) {
  // A null out is refused before the lock is taken.
  if (out == nullptr) return FALSE;
  return WithState(dc, [&](DcState& s) {
    *out = s.*field;
    return TRUE;
  });
}

// Converts the points in place with the DC's current state; a count of 0 succeeds and touches
// nothing.
template <typename Convert>
BOOL ConvertPoints(HDC dc, POINT* points, int count, Convert convert) {
  if (points == nullptr || count < 0) return FALSE;
  return WithState(dc, [&](DcState& s) {
    for (int i = 0; i < count; ++i) points[i] = convert(s, points[i].x, points[i].y);
    return TRUE;
  });
}

}  // namespace

int SetMapMode(HDC dc, int mode) {
  // Every mode but these two gives 0, as does an unknown DC, and the state is left as it was.
  if (mode != MM_TEXT && mode != MM_ANISOTROPIC) return 0;
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return 0;
  DcState& s = context->state;
  const int previous = s.mapMode;
  s.mapMode = mode;
  // Going back to MM_TEXT resets the extents to 1 x 1, so later conversions do no scaling while
  // the origins are kept; going to MM_ANISOTROPIC keeps whatever extents are stored.
  if (mode == MM_TEXT) {
    s.windowExt = SIZE{1, 1};
    s.viewportExt = SIZE{1, 1};
  }
  return previous;
}

int GetMapMode(HDC dc) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  return context != nullptr ? context->state.mapMode : 0;
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPair(dc, &DcState::windowOrg, POINT{x, y}, previous);
}
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) {
  return SetPair(dc, &DcState::viewportOrg, POINT{x, y}, previous);
}
BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetPair(dc, &DcState::windowExt, SIZE{x, y}, previous);
}
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) {
  return SetPair(dc, &DcState::viewportExt, SIZE{x, y}, previous);
}
BOOL GetWindowOrgEx(HDC dc, POINT* point) { return GetPair(dc, &DcState::windowOrg, point); }
BOOL GetViewportOrgEx(HDC dc, POINT* point) { return GetPair(dc, &DcState::viewportOrg, point); }
BOOL GetWindowExtEx(HDC dc, SIZE* size) { return GetPair(dc, &DcState::windowExt, size); }
BOOL GetViewportExtEx(HDC dc, SIZE* size) { return GetPair(dc, &DcState::viewportExt, size); }

// ToDevice and ToLogical each take the state and one point's coordinates and give the converted
// POINT.
BOOL LPtoDP(HDC dc, POINT* points, int count) { return ConvertPoints(dc, points, count, ToDevice); }
BOOL DPtoLP(HDC dc, POINT* points, int count) { return ConvertPoints(dc, points, count, ToLogical); }
