// A shown window's frame, composed from its layers' surfaces in 0x00RRGGBB
// values (gdi/xrgb.h) and kept from one present to the next. While the
// layers lie as they did, only the rows where a surface's pixels changed
// are converted again: a copy of each layer's pixel memory as last
// composed tells which.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/surface.h"
#include "user/windows/frame_layers.h"

namespace platform::desktop {

class FrameComposer {
 public:
  // Brings the frame up to date with the layers, bottom first, and their
  // surfaces (null for a window gone since listed; the first, the window's
  // own, is not null). sameLayout: the layers lie as they did at the last
  // call, with the same colours; when false the whole frame is composed
  // again. (GDI lock held.)
  void Compose(const std::vector<platform::user::FrameLayer>& layers,
               const std::vector<const platform::gdi::Surface*>& surfaces, bool sameLayout);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  // One flag a row: whether the last Compose changed it; null when it
  // composed the whole frame.
  const std::uint8_t* changedRows() const { return wholeChanged_ ? nullptr : changedRows_.data(); }

 private:
  // A layer's pixel memory as last composed, in memory order.
  struct KeptLayer {
    bool present = false;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitsPerPixel = 0;
    bool bottomUp = false;
    std::uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    std::uint64_t changeStamp = 0;
    std::vector<std::uint8_t> bytes;
  };

  bool Matches(const KeptLayer& kept, const platform::gdi::Surface* surface) const;
  void Keep(KeptLayer& kept, const platform::gdi::Surface* surface);
  void ComposeAll(const std::vector<platform::user::FrameLayer>& layers,
                  const std::vector<const platform::gdi::Surface*>& surfaces);

  std::vector<std::uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
  std::vector<KeptLayer> kept_;
  bool composed_ = false;
  std::vector<std::uint8_t> changedRows_;
  bool wholeChanged_ = true;
};

}  // namespace platform::desktop
