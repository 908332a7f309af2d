// Scrolls: the new picture slides in over the old one, moving in the
// direction named. Each frame copies the part of the new picture that has
// come in (A, from its leading edge) to where it now lies (B).
#pragma once

#include "effects/directional_effect.h"

namespace game {

class Scroll : public ADirectionalEffect {
 public:
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;

 protected:
  virtual void Prepare() = 0;
  void Draw(GfxRegion region) override;
  Rect from_{0, 0, 0, 0};  // A
  Rect to_{0, 0, 0, 0};    // B
};

class ScrollLeft : public Scroll {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollRight : public Scroll {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollUp : public Scroll {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollDown : public Scroll {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

}  // namespace game
