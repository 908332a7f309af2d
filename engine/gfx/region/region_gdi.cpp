// Turning an engine region into a Win32 region for a port's device context.
#include <vector>

#include "gfx/region/region.h"
#include "gfx/region/region_block.h"
#include "gfx/region/region_error.h"

namespace {

// A Win32 work region deleted on every way out.
class WorkRegion {
 public:
  WorkRegion() : handle_(CreateRectRgn(0, 0, 0, 0)) {}
  ~WorkRegion() {
    if (handle_ != nullptr) DeleteObject(handle_);
  }
  WorkRegion(const WorkRegion&) = delete;
  WorkRegion& operator=(const WorkRegion&) = delete;
  HRGN get() const { return handle_; }

 private:
  HRGN handle_;
};

RgnErr Finish(RgnErr code) { return vorlak::gfx::SetRegionError(code); }

}  // namespace

RgnErr rgnToGdiRegion(HRGN target, GfxRegion region, std::int16_t dx, std::int16_t dy) {
  const vorlak::gfx::RegionHeader* header = vorlak::gfx::ResolveRegion(region);
  if (target == nullptr || header == nullptr) return Finish(kRgnErrBadRegion);
  // Copied out: the Win32 calls below do not touch engine memory, but the
  // block must not be read after anything could move it.
  const auto view = vorlak::gfx::RegionRects(header);
  const std::vector<Rect> rects(view.begin(), view.end());

  // An empty rectangle (only rgnSetRect stores one) covers nothing here
  // either; given to GDI, its corners would be put in order and cover an
  // area.
  std::size_t shown = 0;
  const Rect* only = nullptr;
  for (const Rect& r : rects) {
    if (rectIsEmpty(&r) != 0) continue;
    ++shown;
    only = &r;
  }
  if (shown <= 1) {
    // A single rectangle is set as it is: no work region is needed.
    const BOOL set = only == nullptr ? SetRectRgn(target, 0, 0, 0, 0)
                                     : SetRectRgn(target, only->left + dx, only->top + dy, only->right + dx,
                                                  only->bottom + dy);
    return Finish(set == FALSE ? kRgnErrBadRegion : 0);
  }
  WorkRegion piece;
  if (piece.get() == nullptr) return Finish(kRgnErrNoGdiRegion);
  if (SetRectRgn(target, 0, 0, 0, 0) == FALSE) return Finish(kRgnErrBadRegion);
  for (const Rect& r : rects) {
    if (rectIsEmpty(&r) != 0) continue;
    SetRectRgn(piece.get(), r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
    if (CombineRgn(target, target, piece.get(), RGN_OR) == ERROR) return Finish(kRgnErrNoGdiRegion);
  }
  return Finish(0);
}
