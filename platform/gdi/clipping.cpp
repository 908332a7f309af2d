// Clipping of device contexts: SelectClipRgn, IntersectClipRect,
// ExcludeClipRect and GetClipBox. The clip is kept in device coordinates.
#include "gdi/dc_access.h"
#include "gdi/gdi_objects.h"
#include "gdi/region_handles.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

int Complexity(const Region& region) {
  if (region.IsEmpty()) return NULLREGION;
  return region.IsRectangle() ? SIMPLEREGION : COMPLEXREGION;
}

// The area drawing can reach now: the clip, or the whole surface.
Region CurrentArea(DcObject& dc) {
  // Without a clip, the area is the whole surface, or an empty region when the DC has no surface.
  if (dc.state.clip) return *dc.state.clip;
  Surface* surface = DcSurface(dc);
  return surface != nullptr ? Region(RECT{0, 0, surface->width, surface->height}) : Region();
}

template <typename Change>
int ChangeClip(HDC dc, Change change) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return ERROR;
  Region area = CurrentArea(*context);
  change(*context, area);
  context->state.clip = area;
  return Complexity(area);
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN region) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr) return ERROR;
  // A null region removes the clip and reports SIMPLEREGION.
  if (region == nullptr) {
    context->state.clip.reset();
    return SIMPLEREGION;
  }
  // The clip holds its own copy of the region, so later edits to the handle do not reach the DC.
  std::optional<Region> copy = ReadRegion(region);
  if (!copy) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  context->state.clip = std::move(*copy);
  return Complexity(*context->state.clip);
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ChangeClip(dc, [&](DcObject& c, Region& area) {
    // The rectangle is mapped into device coordinates first, because the clip is kept there.
    area &= Region(ToDeviceRect(c.state, RECT{left, top, right, bottom}));
  });
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return ChangeClip(dc, [&](DcObject& c, Region& area) {
    area -= Region(ToDeviceRect(c.state, RECT{left, top, right, bottom}));
  });
}

int GetClipBox(HDC dc, RECT* rect) {
  auto lock = LockGdi();
  DcObject* context = FindDc(dc);
  if (context == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return ERROR;
  }
  Region area = CurrentArea(*context);
  // The box never extends past the surface, even when the stored clip does.
  if (Surface* surface = DcSurface(*context)) area &= Region(RECT{0, 0, surface->width, surface->height});
  const RECT box = area.Bounds();
  // Both corners are mapped back to logical coordinates for the caller.
  const POINT a = ToLogical(context->state, box.left, box.top);
  const POINT b = ToLogical(context->state, box.right, box.bottom);
  *rect = RECT{a.x, a.y, b.x, b.y};
  return Complexity(area);
}
