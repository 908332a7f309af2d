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
  explicit ScrollAway(const EdgeMotion& motion) : motion_(motion) {}
  void Advance(std::uint16_t t) override;
  void Draw(GfxRegion region) override;

 private:
  const EdgeMotion& motion_;
  Rect strip_{0, 0, 0, 0};   // R
  Rect scroll_{0, 0, 0, 0};  // S
  std::int16_t dx_ = 0;
  std::int16_t dy_ = 0;
};

extern const EdgeMotion kScrollAwayLeft, kScrollAwayRight, kScrollAwayUp, kScrollAwayDown;

class ScrollAwayLeft : public ScrollAway {
 public:
  ScrollAwayLeft() : ScrollAway(kScrollAwayLeft) {}
};

class ScrollAwayRight : public ScrollAway {
 public:
  ScrollAwayRight() : ScrollAway(kScrollAwayRight) {}
};

class ScrollAwayUp : public ScrollAway {
 public:
  ScrollAwayUp() : ScrollAway(kScrollAwayUp) {}
};

class ScrollAwayDown : public ScrollAway {
 public:
  ScrollAwayDown() : ScrollAway(kScrollAwayDown) {}
};

}  // namespace game
