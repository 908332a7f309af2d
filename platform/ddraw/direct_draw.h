// The DirectDraw object: one driver (the emulated display), its display
// modes, cooperative level, surfaces, clippers and vertical blank. Both
// versions of the interface share one object and one reference count.
#pragma once

#include "ddraw/device.h"
#include "common/com_ref_count.h"
#include "win/ddraw.h"

namespace platform::ddraw {

class DirectDraw final : public IDirectDraw, public IDirectDraw2 {
 public:
  DirectDraw();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** clipper, IUnknown* outer) override;
  HRESULT CreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface** surface, IUnknown* outer) override;
  HRESULT GetCaps(DDCAPS* driverCaps, DDCAPS* emulationCaps) override;
  HRESULT GetDisplayMode(DDSURFACEDESC* desc) override;
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC* filter, void* context,
                           LPDDENUMMODESCALLBACK callback) override;
  HRESULT GetVerticalBlankStatus(BOOL* inBlank) override;
  HRESULT RestoreDisplayMode() override;
  HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
  HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) override;
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags) override;
  HRESULT GetAvailableVidMem(DDSCAPS* caps, DWORD* total, DWORD* free) override;

 private:
  ~DirectDraw() = default;
  // Puts back the mode this object changed from, if it changed one.
  void PutBackDisplayMode();

  com::RefCount refs_;
  DevicePtr device_;
};

}  // namespace platform::ddraw
