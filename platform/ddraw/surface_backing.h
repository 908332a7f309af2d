// Where a DirectDraw surface's pixels live: the emulated screen for the
// primary surface, a GDI bitmap of the layer for offscreen surfaces.
#pragma once

#include <memory>

#include "gdi/display.h"
#include "gdi/surface.h"
#include "win/gdi.h"

namespace platform::ddraw {

class SurfaceBacking {
 public:
  virtual ~SurfaceBacking() = default;
  // The pixels (GDI lock held); null when they are gone.
  virtual gdi::Surface* Pixels() = 0;
  // Called before the pixels within area are read, and after they were
  // written, without the GDI lock.
  virtual void BeforeRead(const RECT& area) = 0;
  virtual void AfterWrite(const RECT& area) = 0;
  // A device context drawing on the pixels; null when none can be made.
  // keep: the pixels drawn meanwhile still belong to this surface (it was
  // not lost in between).
  virtual HDC OpenDc() = 0;
  virtual void CloseDc(HDC dc, bool keep) = 0;
  // False when the surface was made for another display mode and cannot be
  // restored in this one.
  virtual bool FitsDisplayMode() const = 0;
  // While locked: the pixels may not move (the screen's would with a
  // display mode change). (GDI lock held.)
  virtual void HoldPixels(bool hold) = 0;
};

// The emulated screen as it is in the current display mode.
std::unique_ptr<SurfaceBacking> MakeScreenBacking();
// Takes the pixels into a bitmap object of the layer; null when GDI has no
// room for it.
std::unique_ptr<SurfaceBacking> MakeBitmapBacking(gdi::Surface pixels);

}  // namespace platform::ddraw
