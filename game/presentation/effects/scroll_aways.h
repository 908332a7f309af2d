// Scroll-aways: the old picture moves off in the direction named and
// uncovers the new one in place behind it. Each frame scrolls what is left
// of the old picture (S) and copies the strip of the new one uncovered (R).
#pragma once

#include "effects/directional_effect.h"

namespace game {

class ScrollAway : public ADirectionalEffect {
 public:
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;

 protected:
  virtual void Prepare() = 0;
  void Draw(GfxRegion region) override;
  Rect strip_{0, 0, 0, 0};   // R
  Rect scroll_{0, 0, 0, 0};  // S
  std::int16_t dx_ = 0;
  std::int16_t dy_ = 0;
};

class ScrollAwayLeft : public ScrollAway {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollAwayRight : public ScrollAway {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollAwayUp : public ScrollAway {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class ScrollAwayDown : public ScrollAway {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

}  // namespace game
