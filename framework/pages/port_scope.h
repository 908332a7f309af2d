// Drawing into a port: locked and current for the scope, with the port
// that was current before set again and the lock given back at its end.
#pragma once

#include "gfx/gfx.h"
#include "gfx/region/region.h"
#include "pages/region_pool.h"

class PortScope {
 public:
  explicit PortScope(GfxPort* port) : port_(port) {
    if (port_ == nullptr || gfxLockPort(port_) != 0) return;
    locked_ = true;
    previous_ = gfxSetPort(port_);
  }
  ~PortScope() {
    if (previous_ != kGfxPortFailed) gfxSetPort(previous_);
    if (locked_) gfxUnlockPort(port_);
  }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

  // The port is locked and current.
  bool Ready() const { return locked_ && previous_ != kGfxPortFailed; }

 private:
  GfxPort* port_;
  bool locked_ = false;
  GfxPort* previous_ = kGfxPortFailed;
};

// The current port's clip region, put back at the end of the scope. The
// region that keeps it is made for the scope, or borrowed from a pool.
class ClipScope {
 public:
  ClipScope() : saved_(rgnNew()) { Save(); }
  explicit ClipScope(RegionPool& pool) : pool_(&pool), saved_(pool.Take()) { Save(); }
  ~ClipScope() {
    if (saved_ == 0) return;
    gfxSetClip(saved_);
    Release();
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  void Save() {
    if (saved_ != 0 && gfxGetClip(saved_) != 0) {
      Release();
      saved_ = 0;
    }
  }
  void Release() {
    if (pool_ != nullptr) {
      pool_->Give(saved_);
    } else {
      rgnDispose(saved_);
    }
  }

  RegionPool* pool_ = nullptr;
  GfxRegion saved_;
};
