// A region made for a scope and disposed at its end. A failed disposal goes
// to the handler given, for owners that report every failed step.
#pragma once

#include "gfx/region/region.h"

namespace vorlak::gfx {

class OwnedRegion {
 public:
  using DisposeFailed = void (*)(RgnErr error);

  // get() is 0 when the region could not be made (rgnGetError says why).
  explicit OwnedRegion(DisposeFailed onDisposeFailed = nullptr)
      : region_(rgnNew()), onDisposeFailed_(onDisposeFailed) {}
  ~OwnedRegion() {
    if (region_ == 0) return;
    const RgnErr error = rgnDispose(region_);
    if (error != 0 && onDisposeFailed_ != nullptr) onDisposeFailed_(error);
  }
  OwnedRegion(const OwnedRegion&) = delete;
  OwnedRegion& operator=(const OwnedRegion&) = delete;

  GfxRegion get() const { return region_; }

 private:
  GfxRegion region_;
  DisposeFailed onDisposeFailed_;
};

}  // namespace vorlak::gfx
