// A DirectDraw surface: the primary (the emulated screen) or an offscreen
// plain surface, with its lock, device context, clipper and loss state.
#pragma once

#include <cstdint>
#include <memory>

#include "ddraw/device.h"
#include "common/com_ref_count.h"
#include "ddraw/surface_backing.h"
#include "win/ddraw.h"

namespace platform::ddraw {

class Clipper;
struct BltRequest;

class SurfaceObject final : public IDirectDrawSurface {
 public:
  // caps: the surface's DDSCAPS; the format is read from the backing.
  SurfaceObject(DevicePtr device, std::unique_ptr<SurfaceBacking> backing, DWORD caps);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Blt(RECT* destRect, IDirectDrawSurface* source, RECT* sourceRect, DWORD flags,
              DDBLTFX* effects) override;
  HRESULT GetCaps(DDSCAPS* caps) override;
  HRESULT GetClipper(IDirectDrawClipper** clipper) override;
  HRESULT GetDC(HDC* dc) override;
  HRESULT GetPixelFormat(DDPIXELFORMAT* format) override;
  HRESULT GetSurfaceDesc(DDSURFACEDESC* desc) override;
  HRESULT IsLost() override;
  HRESULT Lock(RECT* rect, DDSURFACEDESC* desc, DWORD flags, HANDLE event) override;
  HRESULT ReleaseDC(HDC dc) override;
  HRESULT Restore() override;
  HRESULT SetClipper(IDirectDrawClipper* clipper) override;
  HRESULT Unlock(void* surfaceData) override;

 private:
  ~SurfaceObject();

  struct LossMark {
    std::uint64_t displayGeneration = 0;
    std::uint64_t lossEpoch = 0;
    bool operator==(const LossMark&) const = default;
  };
  static LossMark CurrentLossMark();

  // DD_OK when the surface can be used now: its object alive, not lost,
  // not locked and without a device context out.
  HRESULT CheckUsable() const;
  bool Lost() const;
  RECT Bounds() const;
  void DescribeInto(DDSURFACEDESC* desc) const;
  HRESULT DrawBlt(const RECT& destRect, SurfaceObject* source, const RECT& sourceRect, const BltRequest& request);

  com::RefCount refs_;
  DevicePtr device_;
  std::unique_ptr<SurfaceBacking> backing_;
  DWORD caps_;
  int width_ = 0;
  int height_ = 0;
  LONG pitch_ = 0;
  DDPIXELFORMAT format_{};
  LossMark made_;
  bool locked_ = false;
  bool lockWrites_ = false;
  RECT lockRect_{};
  void* lockPointer_ = nullptr;
  HDC dc_ = nullptr;
  Clipper* clipper_ = nullptr;
};

}  // namespace platform::ddraw
