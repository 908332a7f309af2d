#include "desktop/frame_composer.h"

#include <algorithm>
#include <cstring>

#include "gdi/dc_access.h"
#include "gdi/xrgb.h"

namespace platform::desktop {
namespace {

using platform::gdi::Surface;
using platform::user::FrameLayer;

// The part of the frame the layer shows in.
RECT ShownArea(const Surface& surface, const FrameLayer& layer, int frameWidth, int frameHeight) {
  const RECT own{layer.origin.x, layer.origin.y, layer.origin.x + surface.width, layer.origin.y + surface.height};
  // The layers were listed before the GDI lock was taken: a window resized
  // since then has a frame smaller than the places they were given.
  const RECT frameArea{0, 0, frameWidth, frameHeight};
  return platform::gdi::IntersectRects(platform::gdi::IntersectRects(layer.visible, own), frameArea);
}

std::size_t MemoryBytes(const Surface& surface) {
  return static_cast<std::size_t>(surface.stride) * static_cast<std::size_t>(surface.height);
}

}  // namespace

bool FrameComposer::Matches(const KeptLayer& kept, const Surface* surface) const {
  if (surface == nullptr) return !kept.present;
  return kept.present && kept.width == surface->width && kept.height == surface->height &&
         kept.stride == surface->stride && kept.bitsPerPixel == surface->bitsPerPixel &&
         kept.bottomUp == surface->bottomUp && kept.redMask == surface->redMask &&
         kept.greenMask == surface->greenMask && kept.blueMask == surface->blueMask;
}

void FrameComposer::Keep(KeptLayer& kept, const Surface* surface) {
  kept.present = surface != nullptr;
  if (surface == nullptr) {
    kept.bytes.clear();
    return;
  }
  kept.width = surface->width;
  kept.height = surface->height;
  kept.stride = surface->stride;
  kept.bitsPerPixel = surface->bitsPerPixel;
  kept.bottomUp = surface->bottomUp;
  kept.redMask = surface->redMask;
  kept.greenMask = surface->greenMask;
  kept.blueMask = surface->blueMask;
  kept.changeStamp = surface->changeStamp;
  kept.bytes.assign(surface->bits, surface->bits + MemoryBytes(*surface));
}

void FrameComposer::ComposeAll(const std::vector<FrameLayer>& layers, const std::vector<const Surface*>& surfaces) {
  width_ = surfaces.front()->width;
  height_ = surfaces.front()->height;
  pixels_.resize(static_cast<std::size_t>(width_) * height_);
  // The window's own layer paints over the whole frame but where it does
  // not show; only then is the frame cleared first.
  const RECT own = ShownArea(*surfaces.front(), layers.front(), width_, height_);
  if (own.left != 0 || own.top != 0 || own.right != width_ || own.bottom != height_) {
    std::fill(pixels_.begin(), pixels_.end(), 0u);
  }
  kept_.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Keep(kept_[i], surfaces[i]);
    if (surfaces[i] == nullptr) continue;  // gone since listed
    const RECT area = ShownArea(*surfaces[i], layers[i], width_, height_);
    if (!platform::gdi::IsEmptyRect(area)) {
      platform::gdi::PaintXrgb(*surfaces[i], layers[i].origin, area, pixels_.data(), width_);
    }
  }
  composed_ = true;
}

void FrameComposer::Compose(const std::vector<FrameLayer>& layers, const std::vector<const Surface*>& surfaces,
                            bool sameLayout) {
  bool whole = !composed_ || !sameLayout || kept_.size() != layers.size() ||
               surfaces.front()->width != width_ || surfaces.front()->height != height_;
  for (std::size_t i = 0; !whole && i < layers.size(); ++i) whole = !Matches(kept_[i], surfaces[i]);
  wholeChanged_ = whole;
  if (whole) {
    ComposeAll(layers, surfaces);
    return;
  }
  // The frame rows where a layer that shows there has new pixels; each row
  // of memory that changed is kept for the next look.
  std::vector<std::uint8_t>& changedRows = changedRows_;
  changedRows.assign(static_cast<std::size_t>(height_), 0);
  bool anyChanged = false;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const Surface* surface = surfaces[i];
    KeptLayer& kept = kept_[i];
    if (surface == nullptr || surface->changeStamp == kept.changeStamp) continue;
    kept.changeStamp = surface->changeStamp;
    const RECT area = ShownArea(*surface, layers[i], width_, height_);
    const auto stride = static_cast<std::size_t>(surface->stride);
    for (int y = 0; y < surface->height; ++y) {
      const std::uint8_t* now = surface->Row(y);
      std::uint8_t* before = kept.bytes.data() + (now - surface->bits);
      if (std::memcmp(before, now, stride) == 0) continue;
      std::memcpy(before, now, stride);
      const int frameY = layers[i].origin.y + y;
      if (frameY >= area.top && frameY < area.bottom && area.left < area.right) {
        changedRows[static_cast<std::size_t>(frameY)] = 1;
        anyChanged = true;
      }
    }
  }
  if (!anyChanged) return;
  // Every layer that shows in a changed row paints its part of it again,
  // bottom first, as the whole frame would be composed.
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (surfaces[i] == nullptr) continue;
    const RECT area = ShownArea(*surfaces[i], layers[i], width_, height_);
    if (platform::gdi::IsEmptyRect(area)) continue;
    const platform::gdi::XrgbRows rows(*surfaces[i]);
    for (LONG y = area.top; y < area.bottom; ++y) {
      if (changedRows[static_cast<std::size_t>(y)] == 0) continue;
      rows.Convert(area.left - layers[i].origin.x, y - layers[i].origin.y, area.right - area.left,
                   pixels_.data() + static_cast<std::size_t>(y) * width_ + area.left);
    }
  }
}

}  // namespace platform::desktop
