// A region made for a scope and disposed at its end.
#pragma once

#include "gfx/region/region.h"

namespace game {

class OwnedRegion {
 public:
  OwnedRegion() : region_(rgnNew()) {}
  ~OwnedRegion() {
    if (region_ != 0) rgnDispose(region_);
  }
  OwnedRegion(const OwnedRegion&) = delete;
  OwnedRegion& operator=(const OwnedRegion&) = delete;
  GfxRegion get() const { return region_; }

 private:
  GfxRegion region_;
};

}  // namespace game
