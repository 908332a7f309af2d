// Regions lent for the length of one call and kept between calls, so that
// redrawing a page makes and frees no region each time.
#pragma once

#include <array>
#include <cstddef>

#include "gfx/region/region.h"

class RegionPool {
 public:
  RegionPool() = default;
  ~RegionPool() {
    while (count_ > 0) rgnDispose(spare_[--count_]);
  }
  RegionPool(const RegionPool&) = delete;
  RegionPool& operator=(const RegionPool&) = delete;

  // A region whose contents are left from its last use (0 when none could
  // be made); the borrower sets it before reading it.
  GfxRegion Take() { return count_ > 0 ? spare_[--count_] : rgnNew(); }
  // Back into the pool; disposed when the pool is full.
  void Give(GfxRegion region) {
    if (region == 0) return;
    if (count_ < spare_.size()) {
      spare_[count_++] = region;
    } else {
      rgnDispose(region);
    }
  }

 private:
  std::array<GfxRegion, 4> spare_{};
  std::size_t count_ = 0;
};

// A region borrowed from a pool for a scope.
class PooledRegion {
 public:
  explicit PooledRegion(RegionPool& pool) : pool_(pool), handle_(pool.Take()) {}
  ~PooledRegion() { pool_.Give(handle_); }
  PooledRegion(const PooledRegion&) = delete;
  PooledRegion& operator=(const PooledRegion&) = delete;

  GfxRegion get() const { return handle_; }

 private:
  RegionPool& pool_;
  GfxRegion handle_;
};
