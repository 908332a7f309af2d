// The directional transitions: strips of the new picture uncovered, slid
// in, or panned in with the old one, in the direction named, at positions
// that follow the milliseconds elapsed (16.16 pixels per millisecond), so
// they take the same time on any machine.
#pragma once

#include <cstdint>

#include "effects/effect.h"

namespace game {

// How one kind's moving edge travels: along which axis, which edge of its
// rectangle leads (the other one trails behind it), and whether its
// position counts from the end of the time (edges that move right to left
// or bottom to top). Each kind keeps a table of the four directions.
struct EdgeMotion {
  std::int16_t Rect::*lead;
  std::int16_t Rect::*trail;
  bool vertical;
  bool fromEnd;
};

class ADirectionalEffect : public AEffect {
 public:
  // Also works out the increments: the span is the rectangle's extent less
  // the offset (one pixel more than the extent with no offset).
  void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n) override;
  // Advance, the kind's drawing, and its rectangles into the region; 1 at
  // t >= duration.
  std::int16_t Step(std::uint16_t t, GfxRegion region) override;
  void SetOffset(std::int16_t offset) override { offset_ = offset; }

 protected:
  // Computes frame t's rectangles.
  virtual void Advance(std::uint16_t t) = 0;
  // Draws them (into the destination, the current port) and adds what
  // changed to the region.
  virtual void Draw(GfxRegion region) = 0;

  // Where the moving edge stands at t: left (top) plus t's share of the
  // span; right (bottom) from t = duration on.
  std::int16_t X(std::uint16_t t) const;
  std::int16_t Y(std::uint16_t t) const;
  // Frame t counted from the end, for edges that move the other way.
  std::uint16_t FromEnd(std::uint16_t t) const { return static_cast<std::uint16_t>(duration_ - t); }
  // Where a moving edge of that motion stands at t.
  std::int16_t EdgeAt(const EdgeMotion& motion, std::uint16_t t) const {
    const std::uint16_t along = motion.fromEnd ? FromEnd(t) : t;
    return motion.vertical ? Y(along) : X(along);
  }

  void CopyToDestination(const Rect& from, const Rect& to) const;
  static void AddRect(GfxRegion region, const Rect& rect);

  std::int16_t offset_ = -1;
  std::uint32_t xIncrement_ = 0;
  std::uint32_t yIncrement_ = 0;
};

}  // namespace game
