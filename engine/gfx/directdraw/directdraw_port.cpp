// What ports do with DirectDraw: blits from a DirectDraw surface through
// their clip (window ports through a clipper bound to their window), and
// the primary surface's pixels handed out as GfxBits.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "gfx/directdraw/directdraw.h"
#include "gfx/region/region_block.h"
#include "gfx/surface/surface_directdraw.h"
#include "gfx/surface/surface_port.h"
#include "win/user.h"

namespace vorlak::gfx {
namespace {

// More clip rectangles than this are drawn by GDI in one call instead.
constexpr std::uint16_t kMaxBlitRects = 64;

// The window's client rect on the screen.
RECT OnScreen(HWND window, const Rect& r) {
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  ClientToScreen(window, &corners[0]);
  ClientToScreen(window, &corners[1]);
  return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// A window port draws on the primary surface through a clipper bound to
// its window, so blits land only where the window shows.
GfxErr AttachWindowClipper(PortRecord& port, IDirectDrawSurface* primary) {
  if (port.clipper == nullptr) {
    GfxErr error = 0;
    IDirectDraw2* directDraw = DirectDrawStart(&error);
    if (directDraw == nullptr) return error;
    IDirectDrawClipper* made = nullptr;
    if (const HRESULT result = directDraw->CreateClipper(0, &made, nullptr); FAILED(result)) {
      return DirectDrawFailed(result);
    }
    std::unique_ptr<IDirectDrawClipper, ClipperRelease> clipper(made);
    if (const HRESULT result = clipper->SetHWnd(0, port.window); FAILED(result)) return DirectDrawFailed(result);
    port.clipper = std::move(clipper);
  }
  const HRESULT result = primary->SetClipper(port.clipper.get());
  return FAILED(result) ? DirectDrawFailed(result) : 0;
}

// GetSurface / ReleaseSurface of a port: the DirectDraw surface it draws
// into and where its port rect lies on it. Only the display port, window
// ports and DirectDraw surface ports have one: a memory port's pixels are
// its own bitmap, not the screen's. A window port's clipper stays attached
// to the primary surface while this holds it.
class PortSurface {
 public:
  explicit PortSurface(PortRecord& port) : port_(port) {}
  ~PortSurface() { Release(); }
  PortSurface(const PortSurface&) = delete;
  PortSurface& operator=(const PortSurface&) = delete;

  GfxErr Take() {
    Release();
    const Rect& r = port_.portRect;
    area_ = {r.left, r.top, r.right, r.bottom};
    hasBounds_ = false;
    if (IsDirectDrawPort(port_)) {
      auto& own = static_cast<DirectDrawSurface&>(*port_.surface);
      if (const GfxErr error = own.RestoreIfLost(); error != 0) return error;
      surface_ = own.surface();
      bounds_ = RECT{0, 0, own.width(), own.height()};
      hasBounds_ = true;
      return 0;
    }
    if (port_.type != PortType::kDisplay && port_.type != PortType::kWindow) return kGfxErrNotSupported;
    IDirectDrawSurface* primary = nullptr;
    if (const GfxErr error = DirectDrawPrimary(&primary); error != 0) return error;
    if (port_.type == PortType::kWindow) {
      area_ = OnScreen(port_.window, r);
      if (const GfxErr error = AttachWindowClipper(port_, primary); error != 0) return error;
      clipped_ = primary;
    }
    surface_ = primary;
    return 0;
  }

  void Release() {
    if (clipped_ != nullptr) clipped_->SetClipper(nullptr);
    clipped_ = nullptr;
    surface_ = nullptr;
  }

  IDirectDrawSurface* surface() const { return surface_; }
  const RECT& area() const { return area_; }
  // The pixels an offscreen surface has (null for the primary surface,
  // whose blits its clipper or DirectDraw itself cuts at the screen).
  const RECT* bounds() const { return hasBounds_ ? &bounds_ : nullptr; }

 private:
  PortRecord& port_;
  IDirectDrawSurface* surface_ = nullptr;
  IDirectDrawSurface* clipped_ = nullptr;  // the clipper is to come off it again
  RECT area_{};
  RECT bounds_{};
  bool hasBounds_ = false;
};

// Cuts a blit to the destination's pixels, the source in proportion, as
// GDI cuts drawing into a DIB section at its edges; false when nothing is
// left.
bool CutToBounds(BlitRequest& blit, const RECT& bounds) {
  RECT& to = blit.destination;
  RECT& from = blit.sourceRect;
  const long long width = to.right - to.left;
  const long long height = to.bottom - to.top;
  const long long sourceWidth = from.right - from.left;
  const long long sourceHeight = from.bottom - from.top;
  if (width <= 0 || height <= 0) return false;
  const RECT whole = to;
  to = {std::max(to.left, bounds.left), std::max(to.top, bounds.top), std::min(to.right, bounds.right),
        std::min(to.bottom, bounds.bottom)};
  if (to.left >= to.right || to.top >= to.bottom) return false;
  const RECT source = from;
  from = {static_cast<LONG>(source.left + (to.left - whole.left) * sourceWidth / width),
          static_cast<LONG>(source.top + (to.top - whole.top) * sourceHeight / height),
          static_cast<LONG>(source.left + (to.right - whole.left) * sourceWidth / width),
          static_cast<LONG>(source.top + (to.bottom - whole.top) * sourceHeight / height)};
  return from.left < from.right && from.top < from.bottom;
}

// v of [from, from + span) mapped onto [to, to + toSpan).
LONG Scale(long long v, long long from, long long span, long long to, long long toSpan) {
  if (span == 0) return static_cast<LONG>(to);
  return static_cast<LONG>(to + (v - from) * toSpan / span);
}

// Meets the driver's demand that an edge or a size be a multiple; with
// relaxed clipping a left edge moves left and a size grows to the next
// multiple, otherwise the blit cannot be made.
bool Align(LONG* left, LONG* right, DWORD caps, DWORD boundaryBit, DWORD boundary, DWORD sizeBit, DWORD size,
           bool relax) {
  const auto step = static_cast<LONG>(boundary);
  if ((caps & boundaryBit) != 0 && boundary > 1 && *left % step != 0) {
    if (!relax) return false;
    *left -= ((*left % step) + step) % step;  // down to the boundary, also for negative edges
  }
  const LONG width = *right - *left;
  if ((caps & sizeBit) != 0 && size > 1 && width % static_cast<LONG>(size) != 0) {
    if (!relax) return false;
    *right = *left + (width / static_cast<LONG>(size) + 1) * static_cast<LONG>(size);
  }
  return true;
}

bool DepthsAllowBlit(std::uint16_t destination, std::uint16_t source, DWORD rop) {
  if (destination > 8 && source > 8) return true;
  return destination == source && (destination > 8 || rop == SRCCOPY);
}

// The clip rectangles of the port, in logical coordinates; count 0 for an
// empty clip.
bool ClipRects(const PortRecord& port, std::vector<Rect>* rects) {
  if (IsNoClip(port.clip)) {
    rects->assign(1, port.logicalRect);
    return true;
  }
  const RegionHeader* header = ResolveRegion(port.clip);
  if (header == nullptr) return false;
  rects->assign(RegionRects(header).begin(), RegionRects(header).end());
  return true;
}

GfxErr BuildBatch(PortRecord& port, const Rect& destinationRect, const PixelRect& source, IDirectDrawSurface* from,
                  DWORD rop, const RECT& area, const RECT* bounds, std::vector<BlitRequest>* batch) {
  std::vector<Rect> clip;
  if (!ClipRects(port, &clip)) return kRgnErrBadRegion;
  if (clip.size() > kMaxBlitRects) return kGfxErrNotSupported;
  const DDCAPS& caps = DirectDrawDriverCaps();
  const bool relax = DirectDrawRelaxClipping();
  const Rect& logical = port.logicalRect;
  const PixelRect wanted{destinationRect.left, destinationRect.top, destinationRect.right, destinationRect.bottom};
  const PixelRect inside = wanted.Intersect({logical.left, logical.top, logical.right, logical.bottom});
  for (const Rect& c : clip) {
    const PixelRect part = inside.Intersect({c.left, c.top, c.right, c.bottom});
    if (part.empty()) continue;
    BlitRequest blit{};
    blit.source = from;
    blit.sourceRect = {Scale(part.left, wanted.left, wanted.width(), source.left, source.width()),
                        Scale(part.top, wanted.top, wanted.height(), source.top, source.height()),
                        Scale(part.right, wanted.left, wanted.width(), source.left, source.width()),
                        Scale(part.bottom, wanted.top, wanted.height(), source.top, source.height())};
    const int logicalWidth = logical.right - logical.left;
    const int logicalHeight = logical.bottom - logical.top;
    blit.destination = {Scale(part.left, logical.left, logicalWidth, area.left, area.right - area.left),
                        Scale(part.top, logical.top, logicalHeight, area.top, area.bottom - area.top),
                        Scale(part.right, logical.left, logicalWidth, area.left, area.right - area.left),
                        Scale(part.bottom, logical.top, logicalHeight, area.top, area.bottom - area.top)};
    if (bounds != nullptr && !CutToBounds(blit, *bounds)) continue;
    if (!Align(&blit.destination.left, &blit.destination.right, caps.dwCaps, DDCAPS_ALIGNBOUNDARYDEST,
               caps.dwAlignBoundaryDest, DDCAPS_ALIGNSIZEDEST, caps.dwAlignSizeDest, relax) ||
        !Align(&blit.sourceRect.left, &blit.sourceRect.right, caps.dwCaps, DDCAPS_ALIGNBOUNDARYSRC,
               caps.dwAlignBoundarySrc, DDCAPS_ALIGNSIZESRC, caps.dwAlignSizeSrc, relax)) {
      return kGfxErrNotSupported;
    }
    blit.flags = DDBLT_ROP;
    blit.effects.dwSize = sizeof(DDBLTFX);
    blit.effects.dwROP = rop;
    batch->push_back(blit);
  }
  return 0;
}

}  // namespace

GfxErr PortDirectDrawBlit(PortRecord& port, const Rect& destinationRect, const PixelRect& sourcePixels,
                          IDirectDrawSurface* source, std::uint16_t sourceDepth, DWORD rop) {
  if (!DepthsAllowBlit(port.depth, sourceDepth, rop)) return kGfxErrNotSupported;
  // An update's area is a device region only GDI's clip takes in.
  if (port.updateRegion.get() != nullptr) return kGfxErrNotSupported;
  if (rgnIsEmpty(port.clip) == 1) return 0;
  PortSurface target(port);
  if (const GfxErr error = target.Take(); error != 0) return error;
  std::vector<BlitRequest> batch;
  if (const GfxErr error =
          BuildBatch(port, destinationRect, sourcePixels, source, rop, target.area(), target.bounds(), &batch);
      error != 0) {
    return error;
  }
  if (batch.empty()) return 0;
  GfxErr error = DirectDrawBlitBatch(target.surface(), batch);
  if (error != 0 && DirectDrawLastResult() == DDERR_SURFACELOST) {
    if (const GfxErr restored = target.Take(); restored != 0) return restored;
    error = DirectDrawBlitBatch(target.surface(), batch);
  }
  return error;
}

namespace {

bool DrawsOnPrimary(const PortRecord& port) {
  return port.type == PortType::kDisplay || port.type == PortType::kWindow;
}

}  // namespace

GfxErr LockPrimaryBits(PortRecord& port, GfxBits& bits) {
  if (!DrawsOnPrimary(port)) return kGfxErrNotSupported;
  if (port.bitsLocked) return kGfxErrPortLocked;
  IDirectDrawSurface* primary = nullptr;
  if (const GfxErr error = DirectDrawPrimary(&primary); error != 0) return error;
  DDSURFACEDESC locked{};
  if (const GfxErr error = DirectDrawLock(primary, &locked); error != 0) return error;
  bits.surfaceBounds = {0, 0, static_cast<std::int16_t>(locked.dwWidth), static_cast<std::int16_t>(locked.dwHeight)};
  bits.portRect = port.portRect;
  if (port.type == PortType::kWindow) {
    // The pixels are the whole screen's; the window's lie where it shows.
    POINT origin{0, 0};
    ClientToScreen(port.window, &origin);
    rectOffset(&bits.portRect, static_cast<std::int16_t>(origin.x), static_cast<std::int16_t>(origin.y));
  }
  bits.logicalRect = port.logicalRect;
  // The primary's rows run top-down: its first row in memory is the top.
  bits.pixels = locked.lpSurface;
  bits.pitch = locked.lPitch;
  bits.depth = gfxCapDepth(locked.ddpfPixelFormat.dwRGBBitCount);
  DDSCAPS caps{};
  primary->GetCaps(&caps);
  bits.readable = (caps.dwCaps & DDSCAPS_WRITEONLY) != 0 ? 0 : 1;
  bits.valid = 1;
  port.bitsLocked = true;
  return 0;
}

GfxErr UnlockPrimaryBits(PortRecord& port, GfxBits* bits) {
  if (!DrawsOnPrimary(port)) return kGfxErrNotSupported;
  if (!port.bitsLocked) return kGfxErrPortNotLocked;
  IDirectDrawSurface* primary = nullptr;
  if (const GfxErr error = DirectDrawPrimary(&primary); error != 0) return error;
  port.bitsLocked = false;
  const HRESULT result = primary->Unlock(bits != nullptr ? bits->pixels : nullptr);
  return FAILED(result) ? DirectDrawFailed(result) : 0;
}

void ClipperRelease::operator()(IDirectDrawClipper* clipper) const {
  if (clipper != nullptr) clipper->Release();
}

}  // namespace vorlak::gfx
