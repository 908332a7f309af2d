// SFXE water effects: a header (a word, the frame count, the frame table's
// offset, the rectangle, frames per second), the frame table, then each
// frame's script of copy runs (code 3: destination x, source x, source row,
// length), displacement runs (code 2: x, n, then n source points of the
// area), row ends (code 1) and the frame end (code 4).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "carddata/card_record.h"
#include "word_writer.h"

namespace worldw {

struct WaterRun {
  std::int16_t destinationX = 0;
  std::int16_t sourceX = 0;
  std::int16_t sourceRow = 0;
  std::int16_t length = 0;
};

// n pixels from column x of a ripple's area, each taking the card pixel at
// its point (sx, sy) of the area.
struct WaterDisplacementRun {
  std::int16_t x = 0;
  std::vector<std::pair<std::int16_t, std::int16_t>> points;
};

struct WaterEffect {
  std::int16_t firstWord = 0;
  Rect rect{};
  std::int16_t framesPerSecond = 15;
  // Per frame, per row from the rectangle's top: that row's copy runs.
  std::vector<std::vector<std::vector<WaterRun>>> frames;
  // Per frame, per row of the area: that row's displacement runs (after
  // its copy runs); a frame may have rows of either kind or both.
  std::vector<std::vector<std::vector<WaterDisplacementRun>>> displacements;
};

// Rows of the rectangle copied from rows displaced up and down by a sine
// wave of the given amplitude that moves one step per frame.
WaterEffect MakeRippleWater(const Rect& rect, std::int16_t framesPerSecond, int frameCount, int amplitude);

// A ring that widens from the centre of an area of the rectangle's size,
// each pixel on it taken from a point pushed outwards by up to the
// amplitude: the displacement frames of a ripple.
WaterEffect MakeRingRipple(const Rect& rect, std::int16_t framesPerSecond, int frameCount, int amplitude);

Bytes EncodeWaterEffect(const WaterEffect& effect);

}  // namespace worldw
