/*
 * Implements the DirectDraw surface on top of a SurfaceBacking that owns the pixels and moves them
 * in and out through BeforeRead, AfterWrite, HoldPixels and the DC calls. Every method takes the
 * DirectDraw lock and then, for pixel access, the GDI lock inside it. A surface counts as lost
 * once the display generation or the driver's loss epoch differs from the mark taken at creation
 * or at the last Restore. Lock and Unlock, like GetDC and ReleaseDC, come in pairs: while either
 * is open, calls that check usability answer DDERR_SURFACEBUSY.
 */
#include "ddraw/surface.h"

#include <limits>
#include <optional>

#include "ddraw/blt_request.h"
#include "ddraw/clipper.h"
#include "ddraw/driver.h"
#include "ddraw/pixel_format.h"
#include "ddraw/pixel_ops.h"
#include "gdi/dc_access.h"
#include "gdi/display.h"
#include "gdi/gdi_objects.h"

namespace platform::ddraw {
namespace {

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A clipper lets the rect leave the surface, but its width and height must
// still be numbers the blit can work with.
bool SizeFits(const RECT& rect) {
  // The differences are taken in long long so they cannot overflow: left -2,000,000,000 and right
  // 2,000,000,000 give 4,000,000,000, which is above the LONG maximum and refused.
  constexpr long long kLargest = std::numeric_limits<LONG>::max();
  return static_cast<long long>(rect.right) - rect.left <= kLargest &&
         static_cast<long long>(rect.bottom) - rect.top <= kLargest;
}

}  // namespace

SurfaceObject::SurfaceObject(DevicePtr device, std::unique_ptr<SurfaceBacking> backing, DWORD caps)
    : device_(std::move(device)), backing_(std::move(backing)), caps_(caps), made_(CurrentLossMark()) {
  auto lock = gdi::LockGdi();
  // A backing without pixels leaves size, pitch and format at their defaults.
  if (const gdi::Surface* pixels = backing_->Pixels()) {
    width_ = pixels->width;
    height_ = pixels->height;
    pitch_ = pixels->stride;
    format_ = PixelFormatOf(*pixels);
  }
}

SurfaceObject::~SurfaceObject() {
  auto lock = LockDirectDraw();
  // An open DC is closed without handing its pixels on. The lock count, the device's primary flag
  // and the clipper reference taken in SetClipper are undone too.
  if (dc_ != nullptr) backing_->CloseDc(dc_, false);
  if (locked_) --device_->lockedSurfaces;
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) != 0) device_->primaryExists = false;
  if (clipper_ != nullptr) clipper_->Release();
}

SurfaceObject::LossMark SurfaceObject::CurrentLossMark() {
  auto lock = gdi::LockGdi();
  // The display generation is read under the GDI lock, and the loss epoch under the driver's lock.
  return LossMark{gdi::DisplayGeneration(), LossEpoch()};
}

HRESULT SurfaceObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  // The out pointer is already cleared when an injected failure is returned.
  if (auto failure = TakeInjectedFailure("QueryInterface")) return *failure;
  if (iid == IID_IUnknown || iid == IID_IDirectDrawSurface) return com::GiveInterface<IDirectDrawSurface>(this, object);
  return E_NOINTERFACE;
}

ULONG SurfaceObject::AddRef() { return refs_.Add(); }

ULONG SurfaceObject::Release() {
  const ULONG left = refs_.Drop();
  // The object deletes itself when the last reference goes.
  if (left == 0) delete this;
  return left;
}

// A new display mode or a test's LoseDirectDrawSurfaces both make the stored mark stale.
bool SurfaceObject::Lost() const { return !(made_ == CurrentLossMark()); }

RECT SurfaceObject::Bounds() const { return RECT{0, 0, width_, height_}; }

HRESULT SurfaceObject::CheckUsable() const {
  // A dead device is reported before loss, and loss before a pending lock or DC.
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  if (Lost()) return DDERR_SURFACELOST;
  if (locked_ || dc_ != nullptr) return DDERR_SURFACEBUSY;
  return DD_OK;
}

void SurfaceObject::DescribeInto(DDSURFACEDESC* desc) const {
  // Only the caller's dwSize is kept; the fields not set below stay zero.
  const DWORD size = desc->dwSize;
  *desc = DDSURFACEDESC{};
  desc->dwSize = size;
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<DWORD>(width_);
  desc->dwHeight = static_cast<DWORD>(height_);
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = format_;
  desc->ddsCaps.dwCaps = caps_;
}

HRESULT SurfaceObject::Blt(RECT* destRect, IDirectDrawSurface* sourceInterface, RECT* sourceRect, DWORD flags,
                     DDBLTFX* effects) {
  // Injected failures come before the lock and before any argument is checked.
  if (auto failure = TakeInjectedFailure("Blt")) return *failure;
  auto lock = LockDirectDraw();
  SurfaceObject* source = nullptr;
  if (sourceInterface != nullptr) {
    // Only surfaces of this layer can be a source; any other implementation is refused.
    source = dynamic_cast<SurfaceObject*>(sourceInterface);
    if (source == nullptr) return DDERR_INVALIDPARAMS;
  }
  const BltRequest request = ReadBltRequest(flags, effects, source != nullptr);
  if (FAILED(request.error)) return request.error;
  // A request that reads no source drops it, so an unused source is never checked or read.
  if (!request.usesSource) source = nullptr;
  if (const HRESULT usable = CheckUsable(); FAILED(usable)) return usable;
  // A blit from a surface onto itself checks usability only once.
  if (source != nullptr && source != this) {
    if (const HRESULT usable = source->CheckUsable(); FAILED(usable)) return usable;
  }
  // The busy count is used only by calls that passed the usability checks.
  if (TakeBusy(request.waits)) return DDERR_WASSTILLDRAWING;

  // Without a clipper the rect must lie on the surface, as the driver does
  // not clip by itself.
  const RECT dest = destRect != nullptr ? *destRect : Bounds();
  if (gdi::IsEmptyRect(dest) || !SizeFits(dest) || (clipper_ == nullptr && !Inside(dest, Bounds()))) {
    return DDERR_INVALIDRECT;
  }
  RECT from{};
  if (source != nullptr) {
    from = sourceRect != nullptr ? *sourceRect : source->Bounds();
    // The source rectangle must lie on the source, even when the destination has a clipper.
    if (gdi::IsEmptyRect(from) || !Inside(from, source->Bounds())) return DDERR_INVALIDRECT;
  }
  if (const HRESULT aligned = CheckAlignment(dest, source != nullptr ? &from : nullptr); FAILED(aligned)) {
    return aligned;
  }
  return DrawBlt(dest, source, from, request);
}

HRESULT SurfaceObject::DrawBlt(const RECT& dest, SurfaceObject* source, const RECT& from, const BltRequest& request) {
  std::optional<gdi::Region> clip;
  if (clipper_ != nullptr) {
    clip = clipper_->ClipArea();
    // A clipper with no clip area fails the blit. The area is then cut to the surface.
    if (!clip) return DDERR_NOCLIPLIST;
    *clip &= gdi::Region(Bounds());
  }
  // Dest (-10,-10,20,20) on a 100x100 surface changes (0,0,20,20). An empty result succeeds
  // without drawing.
  RECT changed = gdi::IntersectRects(dest, Bounds());
  if (clip) changed = gdi::IntersectRects(changed, clip->Bounds());
  if (gdi::IsEmptyRect(changed)) return DD_OK;

  // The destination is brought up to date too: what goes back out of it
  // afterwards must be current everywhere in the changed area.
  if (source != nullptr) source->backing_->BeforeRead(from);
  backing_->BeforeRead(changed);
  {
    auto gdiLock = gdi::LockGdi();
    gdi::Surface* to = backing_->Pixels();
    const gdi::Surface* pixels = source != nullptr ? source->backing_->Pixels() : nullptr;
    // Loss is checked again under the GDI lock, because the display may have changed since
    // CheckUsable.
    if (to == nullptr || (source != nullptr && pixels == nullptr) || Lost() || (source != nullptr && source->Lost())) {
      return DDERR_SURFACELOST;
    }
    const gdi::Region* limit = clip ? &*clip : nullptr;
    if (request.fill) {
      FillPixels(*to, dest, request.fillRaw, limit);
    } else {
      CombinePixels(*to, dest, pixels, from, request.rop, limit);
    }
  }
  // Only the changed area is handed back, after the GDI lock is released.
  backing_->AfterWrite(changed);
  return DD_OK;
}

HRESULT SurfaceObject::Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) {
  if (auto failure = TakeInjectedFailure("Lock")) return *failure;
  // The description must be exactly sizeof(DDSURFACEDESC), and an event is refused.
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC) || event != nullptr) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  if (const HRESULT usable = CheckUsable(); FAILED(usable)) return usable;
  if (TakeBusy((flags & DDLOCK_WAIT) != 0)) return DDERR_WASSTILLDRAWING;
  const RECT area = rect != nullptr ? *rect : Bounds();
  // A lock rectangle must always lie on the surface; a clipper does not widen it.
  if (gdi::IsEmptyRect(area) || !Inside(area, Bounds())) return DDERR_INVALIDRECT;

  backing_->BeforeRead(area);
  {
    auto gdiLock = gdi::LockGdi();
    gdi::Surface* pixels = backing_->Pixels();
    // The display may have changed since the checks above (the primary's
    // pixels are then another screen).
    if (pixels == nullptr || Lost()) return DDERR_SURFACELOST;
    backing_->HoldPixels(true);
    // The pointer is the start of row area.top, moved area.left pixels in: at 16 bits, left 10 is
    // 20 bytes into the row.
    lockPointer_ = pixels->Row(area.top) + static_cast<std::ptrdiff_t>(area.left) * (pixels->bitsPerPixel / 8);
  }
  DescribeInto(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  desc->lpSurface = lockPointer_;
  locked_ = true;
  // A read-only lock skips AfterWrite and NoteChange on Unlock.
  lockWrites_ = (flags & DDLOCK_READONLY) == 0;
  lockRect_ = area;
  ++device_->lockedSurfaces;
  return DD_OK;
}

HRESULT SurfaceObject::Unlock(void* surfaceData) {
  if (auto failure = TakeInjectedFailure("Unlock")) return *failure;
  auto lock = LockDirectDraw();
  if (!locked_) return DDERR_NOTLOCKED;
  // A null pointer is accepted; any other pointer must be the one Lock handed out.
  if (surfaceData != nullptr && surfaceData != lockPointer_) return DDERR_INVALIDPARAMS;
  locked_ = false;
  lockPointer_ = nullptr;
  --device_->lockedSurfaces;
  // A surface lost meanwhile has nothing to hand on.
  if (lockWrites_ && device_->alive && !Lost()) backing_->AfterWrite(lockRect_);
  auto gdiLock = gdi::LockGdi();
  // Only a writing lock marks the pixels changed, and HoldPixels(false) runs even for a lost
  // surface.
  if (gdi::Surface* pixels = lockWrites_ ? backing_->Pixels() : nullptr) pixels->NoteChange();
  backing_->HoldPixels(false);
  return DD_OK;
}

HRESULT SurfaceObject::GetDC(HDC* dc) {
  if (auto failure = TakeInjectedFailure("GetDC")) return *failure;
  if (dc == nullptr) return DDERR_INVALIDPARAMS;
  *dc = nullptr;
  auto lock = LockDirectDraw();
  // One DC at a time; a second GetDC is refused before the usability checks.
  if (dc_ != nullptr) return DDERR_DCALREADYCREATED;
  if (const HRESULT usable = CheckUsable(); FAILED(usable)) return usable;
  HDC made = backing_->OpenDc();
  if (made == nullptr) return DDERR_CANTCREATEDC;
  dc_ = made;
  *dc = made;
  return DD_OK;
}

HRESULT SurfaceObject::ReleaseDC(HDC dc) {
  auto lock = LockDirectDraw();
  if (dc_ == nullptr) return DDERR_NODC;
  if (dc != dc_) return DDERR_INVALIDPARAMS;
  // The DC's drawing is handed on only when the device is alive and the surface is not lost.
  backing_->CloseDc(dc_, device_->alive && !Lost());
  dc_ = nullptr;
  return DD_OK;
}

HRESULT SurfaceObject::Restore() {
  if (auto failure = TakeInjectedFailure("Restore")) return *failure;
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  // A surface that is not lost is left as it is.
  if (!Lost()) return DD_OK;
  // Only the loss mark is renewed. The pixels are not cleared here, and a backing that no longer
  // fits the mode stays lost.
  if (!backing_->FitsDisplayMode()) return DDERR_WRONGMODE;
  made_ = CurrentLossMark();
  return DD_OK;
}

HRESULT SurfaceObject::IsLost() {
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  return Lost() ? DDERR_SURFACELOST : DD_OK;
}

HRESULT SurfaceObject::GetCaps(DDSCAPS* caps) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  caps->dwCaps = caps_;
  return DD_OK;
}

HRESULT SurfaceObject::GetPixelFormat(DDPIXELFORMAT* format) {
  if (format == nullptr || format->dwSize != sizeof(DDPIXELFORMAT)) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  *format = format_;
  return DD_OK;
}

HRESULT SurfaceObject::GetSurfaceDesc(DDSURFACEDESC* desc) {
  if (desc == nullptr || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  DescribeInto(desc);
  return DD_OK;
}

HRESULT SurfaceObject::SetClipper(IDirectDrawClipper* clipperInterface) {
  if (auto failure = TakeInjectedFailure("SetClipper")) return *failure;
  Clipper* clipper = nullptr;
  if (clipperInterface != nullptr) {
    clipper = dynamic_cast<Clipper*>(clipperInterface);
    if (clipper == nullptr) return DDERR_INVALIDPARAMS;
  }
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  // AddRef comes before Release, so setting the same clipper again never drops its count to zero.
  if (clipper != nullptr) clipper->AddRef();
  if (clipper_ != nullptr) clipper_->Release();
  clipper_ = clipper;
  return DD_OK;
}

HRESULT SurfaceObject::GetClipper(IDirectDrawClipper** clipper) {
  if (clipper == nullptr) return DDERR_INVALIDPARAMS;
  *clipper = nullptr;
  auto lock = LockDirectDraw();
  if (!device_->alive) return DDERR_INVALIDOBJECT;
  if (clipper_ == nullptr) return DDERR_NOCLIPPERATTACHED;
  // The caller gets its own reference and must release it.
  clipper_->AddRef();
  *clipper = clipper_;
  return DD_OK;
}

}  // namespace platform::ddraw
