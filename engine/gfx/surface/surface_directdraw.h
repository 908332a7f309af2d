// The DirectDraw offscreen surface: pixels the driver keeps, locked while
// they are accessed, restored when lost.
#pragma once

#include "gfx/directdraw/directdraw.h"
#include "gfx/surface/surface.h"

namespace vorlak::gfx {

class DirectDrawSurface : public Surface {
 public:
  DirectDrawSurface(std::int16_t width, std::int16_t height, std::uint16_t depth, std::uint16_t usage)
      : Surface(width, height, depth), usage_(usage) {
    kind_ = SurfaceKind::kDirectDraw;
  }
  ~DirectDrawSurface() override { Release(); }

  GfxErr DrawToPort(PortRecord& destination, const Rect& destinationRect, const PixelRect& sourcePixels, DWORD rop,
                    std::uint16_t flags, SurfaceColors colors) override;
  GfxErr GetDC(HDC* dc) override;
  GfxErr Create(bool clear) override;
  GfxErr BeginAccess() override;
  void Release() override;
  bool NeedsOwnColors(const PortRecord&) const override { return true; }
  void ReleaseDC(HDC dc) override;
  void EndAccess() override;

  // Restores the surface when it was lost (remade after a mode change) and
  // tells the handlers; 0 when it was not lost.
  GfxErr RestoreIfLost();
  void SetPort(PortRecord* port) { port_ = port; }
  IDirectDrawSurface* surface() const { return surface_; }
  DWORD caps() const { return caps_; }

 private:
  GfxErr Restore();

  std::uint16_t usage_;
  IDirectDrawSurface* surface_ = nullptr;
  DDPIXELFORMAT format_{};
  DWORD caps_ = 0;
  PortRecord* port_ = nullptr;
  int accessDepth_ = 0;
};

}  // namespace vorlak::gfx
