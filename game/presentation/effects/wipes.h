// Wipes: the new picture uncovered in place, its edge moving in the
// direction named. Each frame copies the strip uncovered since the last.
#pragma once

#include "effects/directional_effect.h"

namespace game {

class Wipe : public ADirectionalEffect {
 public:
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;

 protected:
  // The strip's start at the edge the wipe leaves from.
  virtual void Prepare() = 0;
  void Draw(GfxRegion region) override;
  Rect strip_{0, 0, 0, 0};
};

class WipeLeft : public Wipe {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class WipeRight : public Wipe {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class WipeUp : public Wipe {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class WipeDown : public Wipe {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

}  // namespace game
