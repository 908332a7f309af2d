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
  virtual void Prepare() = 0;
  void Draw(GfxRegion region) override;
  // The offset as the rectangles use it: none counts as 0.
  std::int16_t Offset() const { return offset_ < 0 ? std::int16_t{0} : offset_; }

  Rect from_{0, 0, 0, 0};  // R
  Rect to_{0, 0, 0, 0};    // S
  std::int16_t dx_ = 0;
  std::int16_t dy_ = 0;
};

class PanLeft : public Pan {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanRight : public Pan {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanUp : public Pan {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanDown : public Pan {
 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanLeftOffset : public Pan {
 public:
  OffsetPan GetOffsetPan() const override { return OffsetPan::kLeft; }

 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanRightOffset : public Pan {
 public:
  OffsetPan GetOffsetPan() const override { return OffsetPan::kRight; }

 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanUpOffset : public Pan {
 public:
  OffsetPan GetOffsetPan() const override { return OffsetPan::kUp; }

 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

class PanDownOffset : public Pan {
 public:
  OffsetPan GetOffsetPan() const override { return OffsetPan::kDown; }

 protected:
  void Prepare() override;
  void Advance(std::uint16_t t) override;
};

}  // namespace game
