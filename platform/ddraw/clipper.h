// A clipper: the visible client area of a window, which limits blits onto
// the surfaces it is attached to.
#pragma once

#include <optional>

#include "common/com_ref_count.h"
#include "gdi/region.h"
#include "win/ddraw.h"

namespace platform::ddraw {

class Clipper final : public IDirectDrawClipper {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetClipList(RECT* rect, RGNDATA* clipList, DWORD* size) override;
  HRESULT GetHWnd(HWND* window) override;
  HRESULT IsClipListChanged(BOOL* changed) override;
  HRESULT SetHWnd(DWORD flags, HWND window) override;

  // Where blits may draw, in screen coordinates; nothing without a window.
  std::optional<gdi::Region> ClipArea() const;

 private:
  com::RefCount refs_;
  HWND window_ = nullptr;
  std::optional<gdi::Region> lastReported_;
};

}  // namespace platform::ddraw
