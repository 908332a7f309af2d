// Pans: old and new pictures move together in the direction named, the
// new one entering from the opposite edge. Each frame scrolls the whole
// rectangle and copies the strip of the new picture that came in (R) to
// the edge it enters by (S).
//
// The offset forms leave o rows or columns of the new picture out of the
// pan (the offset of the hotspot that started it); the display copies them
// in place afterwards.
#pragma once

#include "effects/directional_effect.h"

namespace game {

class Pan : public ADirectionalEffect {
 public:
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;

 protected:
  explicit Pan(const EdgeMotion& motion) : motion_(motion) {}
  void Advance(std::uint16_t t) override;
  void Draw(GfxRegion region) override;

 private:
  // The offset as the rectangles use it: none, and every plain pan, count as 0.
  std::int16_t Offset() const;

  const EdgeMotion& motion_;
  Rect from_{0, 0, 0, 0};  // R
  Rect to_{0, 0, 0, 0};    // S
  std::int16_t dx_ = 0;
  std::int16_t dy_ = 0;
};

extern const EdgeMotion kPanLeft, kPanRight, kPanUp, kPanDown;

class PanLeft : public Pan {
 public:
  PanLeft() : Pan(kPanLeft) {}
};

class PanRight : public Pan {
 public:
  PanRight() : Pan(kPanRight) {}
};

class PanUp : public Pan {
 public:
  PanUp() : Pan(kPanUp) {}
};

class PanDown : public Pan {
 public:
  PanDown() : Pan(kPanDown) {}
};

class PanLeftOffset : public Pan {
 public:
  PanLeftOffset() : Pan(kPanLeft) {}
  OffsetPan GetOffsetPan() const override { return OffsetPan::kLeft; }
};

class PanRightOffset : public Pan {
 public:
  PanRightOffset() : Pan(kPanRight) {}
  OffsetPan GetOffsetPan() const override { return OffsetPan::kRight; }
};

class PanUpOffset : public Pan {
 public:
  PanUpOffset() : Pan(kPanUp) {}
  OffsetPan GetOffsetPan() const override { return OffsetPan::kUp; }
};

class PanDownOffset : public Pan {
 public:
  PanDownOffset() : Pan(kPanDown) {}
  OffsetPan GetOffsetPan() const override { return OffsetPan::kDown; }
};

}  // namespace game
