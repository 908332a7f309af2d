// The dissolve engine: walks a pattern table one step at a time, blending
// sub-grids of the destination page's rectangle (the old picture) toward
// the source page's (the new one) straight in the pages' pixel memory.
#pragma once

#include <cstdint>

#include "dissolve/dissolve_tables.h"
#include "gfx/gfx.h"
#include "pixels/port_pixels.h"

namespace game {

class Dissolve {
 public:
  // Takes both pages' pixels for the rectangle (held to what both pages
  // have) and finds the key's table. Usable() is false without a table or
  // with pages other than 16 or 32 bits a pixel, or of different depths.
  Dissolve(GfxPort* source, GfxPort* destination, std::int16_t key, const Rect& rect);

  bool Usable() const { return table_ != nullptr; }
  std::int16_t StepCount() const { return stepCount_; }
  // Runs the entries of the next pattern step; 1 once the end entry was
  // reached (that call draws nothing).
  std::int16_t DissolveStep();

 private:
  void Draw(const DissolveEntry& entry);

  PortPixels source_;
  PortPixels destination_;
  Rect rect_{0, 0, 0, 0};
  int width_ = 0;
  int height_ = 0;
  const DissolveEntry* table_ = nullptr;
  const DissolveEntry* current_ = nullptr;
  std::int16_t stepCount_ = 0;
  std::int16_t counter_ = 1;
  std::int16_t end_ = 0;
};

}  // namespace game
