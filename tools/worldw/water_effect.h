// SFXE water effects: a header (a word, the frame count, the frame table's
// offset, the rectangle, frames per second), the frame table, then each
// frame's script of copy runs (code 3: destination x, source x, source row,
// length), row ends (code 1) and the frame end (code 4).
#pragma once

#include <cstdint>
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

struct WaterEffect {
  std::int16_t firstWord = 0;
  Rect rect{};
  std::int16_t framesPerSecond = 15;
  // Per frame, per row from the rectangle's top: that row's copy runs.
  std::vector<std::vector<std::vector<WaterRun>>> frames;
};

// Rows of the rectangle copied from rows displaced up and down by a sine
// wave of the given amplitude that moves one step per frame.
WaterEffect MakeRippleWater(const Rect& rect, std::int16_t framesPerSecond, int frameCount, int amplitude);

Bytes EncodeWaterEffect(const WaterEffect& effect);

}  // namespace worldw
