// AEffect: one queued transition, drawn frame by frame during the display's
// flush from the old picture (in the buffer page) to the new one (in the
// card page). The display creates it, calls Init once and Step once per
// frame, and deletes it after the flush.
#pragma once

#include <cstdint>

#include "gfx/gfx.h"
#include "gfx/region/region.h"

namespace game {

// Offset pans leave the rows or columns at one edge of the new picture
// out of the pan; the display copies them afterwards.
enum class OffsetPan : std::uint8_t { kNone, kDown, kUp, kLeft, kRight };

class AEffect {
 public:
  AEffect() = default;
  virtual ~AEffect() = default;
  AEffect(const AEffect&) = delete;
  AEffect& operator=(const AEffect&) = delete;

  // source: the new picture's port; destination: the old picture's, drawn
  // over; scratch: a third page or null. n is the duration in milliseconds
  // for a time-based effect, else the number of steps (0 counts as 1).
  virtual void Init(GfxPort* source, GfxPort* destination, GfxPort* scratch, const Rect& rect, std::uint16_t n);
  // Draws frame t (milliseconds since the start, or the step's index) and,
  // when region is not 0, adds the rectangles it changed to it. 1 when a
  // time-based effect has run its course.
  virtual std::int16_t Step(std::uint16_t t, GfxRegion region) = 0;

  bool IsTimeBased() const { return timeBased_ != 0; }
  bool UsesScratch() const { return usesScratch_ != 0; }
  virtual OffsetPan GetOffsetPan() const { return OffsetPan::kNone; }
  // Rows or columns left out of an offset pan; set before Init.
  virtual void SetOffset(std::int16_t /*offset*/) {}

 protected:
  GfxPort* source_ = nullptr;
  GfxPort* destination_ = nullptr;
  GfxPort* scratch_ = nullptr;
  Rect rect_{0, 0, 0, 0};
  std::uint16_t duration_ = 1;
  std::int16_t usesScratch_ = 0;
  std::int16_t timeBased_ = 1;
};

}  // namespace game
