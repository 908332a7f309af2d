/*
 * Implements IDirectDrawClipper over one window handle. ClipArea turns the bound window into its
 * visible screen area, or nothing when no window is set, and GetClipList hands that area out as
 * RGNDATA, optionally cut to a rect. Each clip-list call takes the DirectDraw lock before reading
 * window_ or lastReported_. GetClipList records the area it reported in lastReported_,
 * IsClipListChanged compares the current area against that record, and SetHWnd clears it so the
 * next check reports a change.
 */
#include "ddraw/clipper.h"

#include <cstring>

#include "ddraw/driver.h"
#include "ddraw/screen_windows.h"
#include "win/user.h"

namespace platform::ddraw {

HRESULT Clipper::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return DDERR_INVALIDPARAMS;
  *object = nullptr;
  if (iid == IID_IUnknown || iid == IID_IDirectDrawClipper) return com::GiveInterface<IDirectDrawClipper>(this, object);
  return E_NOINTERFACE;
}

ULONG Clipper::AddRef() { return refs_.Add(); }

ULONG Clipper::Release() {
  const ULONG left = refs_.Drop();
  if (left == 0) delete this;
  return left;
}

std::optional<gdi::Region> Clipper::ClipArea() const {
  auto lock = LockDirectDraw();
  if (window_ == nullptr) return std::nullopt;
  return VisibleScreenArea(window_);
}

HRESULT Clipper::GetClipList(RECT* rect, RGNDATA* clipList, DWORD* size) {
  if (size == nullptr) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  std::optional<gdi::Region> area = ClipArea();
  if (!area) return DDERR_NOCLIPLIST;
  // The size handed back for a null buffer is for this cut area, so a caller sizing the buffer
  // must pass the same rect on both calls.
  if (rect != nullptr) *area &= gdi::Region(*rect);
  const auto rects = area->Rects();
  const DWORD rectBytes = static_cast<DWORD>(rects.size() * sizeof(RECT));
  const DWORD needed = sizeof(RGNDATAHEADER) + rectBytes;
  if (clipList == nullptr) {
    *size = needed;
    return DD_OK;
  }
  // A buffer even one byte short fails before anything is written into it.
  if (*size < needed) return DDERR_REGIONTOOSMALL;
  clipList->rdh.dwSize = sizeof(RGNDATAHEADER);
  clipList->rdh.iType = RDH_RECTANGLES;
  clipList->rdh.nCount = static_cast<DWORD>(rects.size());
  clipList->rdh.nRgnSize = rectBytes;
  clipList->rdh.rcBound = area->Bounds();
  if (!rects.empty()) std::memcpy(clipList->Buffer, rects.data(), rectBytes);
  // The full window area is recorded, not the rect-cut one, so IsClipListChanged tracks the window
  // whatever rect was asked for.
  lastReported_ = ClipArea();
  return DD_OK;
}

HRESULT Clipper::GetHWnd(HWND* window) {
  if (window == nullptr) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  *window = window_;
  return DD_OK;
}

HRESULT Clipper::IsClipListChanged(BOOL* changed) {
  if (changed == nullptr) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  *changed = !lastReported_ || ClipArea() != lastReported_ ? TRUE : FALSE;
  return DD_OK;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND window) {
  if (flags != 0 || (window != nullptr && !IsWindow(window))) return DDERR_INVALIDPARAMS;
  auto lock = LockDirectDraw();
  window_ = window;
  lastReported_.reset();
  return DD_OK;
}

}  // namespace platform::ddraw
