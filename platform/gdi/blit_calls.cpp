// BitBlt, StretchBlt, PatBlt, ScrollDC and single pixels.
#include <algorithm>
#include <optional>

#include "gdi/blit_engine.h"
#include "gdi/region_handles.h"
#include "gdi/rop.h"
#include "win/kernel.h"

using namespace platform::gdi;

namespace {

// The device extent between a logical origin and origin + extent.
struct DeviceAxis {
  int origin = 0;
  int extent = 0;
};

// Maps both corners to device space and takes their difference, so a mapping mode that flips an
// axis yields a negative device extent. Sums go through AddCoordinates rather than plain addition.
void DeviceAxes(const DcState& state, int x, int y, int width, int height, DeviceAxis* xs, DeviceAxis* ys) {
  const POINT a = ToDevice(state, x, y);
  const POINT b = ToDevice(state, AddCoordinates(x, width), AddCoordinates(y, height));
  *xs = DeviceAxis{a.x, AddCoordinates(b.x, -static_cast<long long>(a.x))};
  *ys = DeviceAxis{a.y, AddCoordinates(b.y, -static_cast<long long>(a.y))};
}

// One axis of a blit. A negative extent on one side mirrors the copy, and
// that side covers its origin back through origin + extent + 1. Negative
// extents on both sides cancel out: each side then covers origin + extent
// up to origin - 1, unmirrored.
void SpanAxis(const DeviceAxis& dest, const DeviceAxis& source, Span* destSpan, Span* sourceSpan) {
  // Example: destination origin 10 with extent -4 and source origin 20 with extent -4 cover 6..9
  // and 16..19, unmirrored. With only the destination negative, SpanOf gives start 7, count 4,
  // reversed.
  if (dest.extent < 0 && source.extent < 0) {
    *destSpan = Span{dest.origin + dest.extent, -dest.extent, false};
    *sourceSpan = Span{source.origin + source.extent, -source.extent, false};
    return;
  }
  *destSpan = SpanOf(dest.origin, dest.extent);
  *sourceSpan = SpanOf(source.origin, source.extent);
}

BOOL Blit(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
          int srcHeight, DWORD rop) {
  auto lock = LockGdi();
  const DrawTarget to = ResolveDrawTarget(dest);
  if (!to) return FALSE;
  BlitSpec spec;
  spec.dest = to.dc;
  spec.destSurface = to.surface;
  spec.rop = Rop3Index(rop);
  spec.stretchMode = to.dc->state.stretchMode;
  spec.onePixelLeavesLastOut = true;
  DeviceAxis destX, destY;
  DeviceAxes(to.dc->state, x, y, width, height, &destX, &destY);
  // These unpaired destination spans serve raster ops without a source. SpanAxis overwrites them
  // when a source is read, because mirroring depends on both sides.
  spec.destX = SpanOf(destX.origin, destX.extent);
  spec.destY = SpanOf(destY.origin, destY.extent);
  std::optional<PixelConverter> convert;
  // The source DC is resolved only when the raster op reads it, so a pattern-only op ignores the
  // source handle.
  if (RopUsesSource(spec.rop)) {
    const DrawTarget from = ResolveTarget(source);
    if (!from) return FALSE;
    DeviceAxis sourceX, sourceY;
    DeviceAxes(from.dc->state, xSrc, ySrc, srcWidth, srcHeight, &sourceX, &sourceY);
    SpanAxis(destX, sourceX, &spec.destX, &spec.sourceX);
    SpanAxis(destY, sourceY, &spec.destY, &spec.sourceY);
    // The converter lives in this frame so that it outlives RunBlit, which holds only a pointer to
    // it.
    convert.emplace(*from.surface, from.dc, *to.surface, *to.dc);
    spec.source = from.surface;
    spec.convert = &*convert;
  }
  Pattern pattern;
  if (RopUsesPattern(spec.rop)) pattern = RealizeBrush(*to.dc, *to.surface, to.dc->state.brush);
  // The pattern is always passed, even when empty. RunBlit draws nothing when the op needs a
  // pattern and the pattern is none.
  spec.pattern = &pattern;
  RunBlit(spec);
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop) {
  // The same logical extents are used on both sides, yet each DC maps them separately, so
  // differing mapping modes still scale the copy.
  return Blit(dest, x, y, width, height, source, xSrc, ySrc, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop) {
  return Blit(dest, x, y, width, height, source, xSrc, ySrc, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  const std::uint8_t code = Rop3Index(rop);
  // Ops that read a source are refused before the lock is taken, since PatBlt has no source.
  if (RopUsesSource(code)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = LockGdi();
  const DrawTarget to = ResolveDrawTarget(dc);
  if (!to) return FALSE;
  const RECT area = ToDeviceRect(to.dc->state, RECT{x, y, AddCoordinates(x, width), AddCoordinates(y, height)});
  const Pattern pattern = RealizeBrush(*to.dc, *to.surface, to.dc->state.brush);
  FillDeviceRect(*to.dc, *to.surface, area, pattern, code);
  return TRUE;
}

BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRegion, RECT* update) {
  auto lock = LockGdi();
  // The update region is checked before anything moves, so a bad handle leaves the DC's pixels
  // untouched.
  if (updateRegion != nullptr && !ReadRegion(updateRegion)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const DrawTarget to = ResolveDrawTarget(dc);
  if (!to) return FALSE;
  DcState& state = to.dc->state;
  const RECT whole{0, 0, to.surface->width, to.surface->height};
  const RECT from = scroll != nullptr ? ToDeviceRect(state, *scroll) : whole;
  const RECT limit = clip != nullptr ? ToDeviceRect(state, *clip) : whole;
  const POINT origin = ToDevice(state, 0, 0);
  const POINT moved = ToDevice(state, dx, dy);
  // The scroll amount is treated as a vector: the device origin is subtracted so window offsets
  // cancel. With ToDevice(0,0) at -100 and ToDevice(5,0) at -95, ddx is 5.
  const LONG ddx = AddCoordinates(moved.x, -static_cast<long long>(origin.x));
  const LONG ddy = AddCoordinates(moved.y, -static_cast<long long>(origin.y));
  const RECT to_rect{AddCoordinates(from.left, ddx), AddCoordinates(from.top, ddy), AddCoordinates(from.right, ddx),
                     AddCoordinates(from.bottom, ddy)};

  // The move is clipped to the clip rectangle on top of the DC's own clip.
  std::optional<Region> saved = state.clip;
  Region allowed(limit);
  if (saved) allowed &= *saved;
  // The DC's clip is replaced only for this blit, because RunBlit reads it through ClipRects. It
  // is restored right after.
  state.clip = allowed;
  BlitSpec spec;
  spec.dest = to.dc;
  spec.destSurface = to.surface;
  spec.destX = Span{to_rect.left, std::max<LONG>(to_rect.right - to_rect.left, 0), false};
  spec.destY = Span{to_rect.top, std::max<LONG>(to_rect.bottom - to_rect.top, 0), false};
  spec.sourceX = Span{from.left, spec.destX.count, false};
  spec.sourceY = Span{from.top, spec.destY.count, false};
  // Source and destination are one surface, so RunBlit takes its in-surface path, which handles
  // overlapping rows.
  spec.source = to.surface;
  const PixelConverter identity(*to.surface, to.dc, *to.surface, *to.dc);
  spec.convert = &identity;
  spec.rop = Rop3Index(SRCCOPY);
  RunBlit(spec);
  state.clip = std::move(saved);

  // What the move left uncovered inside the clip area, in device
  // coordinates: for a window's DC, where the window must be redrawn.
  Region uncovered(clip != nullptr ? limit : from);
  // Scrolling a 100 x 100 area down by 10 moves it to rows 10..110, so the uncovered region is the
  // top band, rows 0..10.
  uncovered -= Region(to_rect);
  if (updateRegion != nullptr) WriteRegion(updateRegion, uncovered);
  if (update != nullptr) *update = uncovered.Bounds();
  return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  auto lock = LockGdi();
  const DrawTarget at = ResolveTarget(dc);
  if (!at) return CLR_INVALID;
  const POINT p = ToDevice(at.dc->state, x, y);
  // A point outside the clip, or off the surface, reads as CLR_INVALID.
  if (!InClip(*at.dc, *at.surface, p.x, p.y)) return CLR_INVALID;
  return at.surface->RawToRgb(at.surface->Get(p.x, p.y));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  auto lock = LockGdi();
  const DrawTarget at = ResolveDrawTarget(dc);
  if (!at) return CLR_INVALID;
  const POINT p = ToDevice(at.dc->state, x, y);
  if (!InClip(*at.dc, *at.surface, p.x, p.y)) return CLR_INVALID;
  const std::uint32_t raw = ColourToRaw(*at.dc, *at.surface, colour);
  at.surface->Put(p.x, p.y, raw);
  // Returns the colour actually stored, read back from the raw value, which can differ from the
  // requested one on a palette or lower-depth surface.
  return at.surface->RawToRgb(raw);
}
