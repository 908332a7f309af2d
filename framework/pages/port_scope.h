// Drawing into a port: locked and current for the scope, with the port
// that was current before set again and the lock given back at its end.
#pragma once

#include "gfx/gfx.h"
#include "gfx/region/region.h"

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

// The current port's clip region, put back at the end of the scope.
class ClipScope {
 public:
  ClipScope() : saved_(rgnNew()) {
    if (saved_ != 0 && gfxGetClip(saved_) != 0) {
      rgnDispose(saved_);
      saved_ = 0;
    }
  }
  ~ClipScope() {
    if (saved_ == 0) return;
    gfxSetClip(saved_);
    rgnDispose(saved_);
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  GfxRegion saved_;
};
