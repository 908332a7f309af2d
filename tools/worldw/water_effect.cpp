#include "water_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace worldw {
namespace {

constexpr std::int16_t kEndOfRow = 1;
constexpr std::int16_t kCopyRun = 3;
constexpr std::int16_t kEndOfFrame = 4;
constexpr std::size_t kHeaderSize = 18;
constexpr double kRowsPerWave = 12.0;

}  // namespace

WaterEffect MakeRippleWater(const Rect& rect, std::int16_t framesPerSecond, int frameCount, int amplitude) {
  WaterEffect effect;
  effect.rect = rect;
  effect.framesPerSecond = framesPerSecond;
  const int width = rect.right - rect.left;
  for (int f = 0; f < frameCount; ++f) {
    std::vector<std::vector<WaterRun>> rows;
    for (int y = rect.top; y < rect.bottom; ++y) {
      const double phase = 2 * std::numbers::pi * ((y - rect.top) / kRowsPerWave + static_cast<double>(f) / frameCount);
      const int source = std::clamp(y + static_cast<int>(std::lround(amplitude * std::sin(phase))),
                                    static_cast<int>(rect.top), rect.bottom - 1);
      rows.push_back({WaterRun{rect.left, rect.left, static_cast<std::int16_t>(source), static_cast<std::int16_t>(width)}});
    }
    effect.frames.push_back(std::move(rows));
  }
  return effect;
}

Bytes EncodeWaterEffect(const WaterEffect& effect) {
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(effect.firstWord));
  out.U16(static_cast<std::uint16_t>(effect.frames.size()));
  out.U32(static_cast<std::uint32_t>(kHeaderSize));
  PutWords(out, std::vector<std::int16_t>{effect.rect.left, effect.rect.top, effect.rect.right, effect.rect.bottom,
                                      effect.framesPerSecond});
  const std::size_t table = out.Size();
  for (std::size_t f = 0; f < effect.frames.size(); ++f) out.U32(0);
  for (std::size_t f = 0; f < effect.frames.size(); ++f) {
    out.PatchU32(table + 4 * f, static_cast<std::uint32_t>(out.Size()));
    for (const std::vector<WaterRun>& row : effect.frames[f]) {
      for (const WaterRun& run : row)
        PutWords(out, std::vector<std::int16_t>{kCopyRun, run.destinationX, run.sourceX, run.sourceRow, run.length});
      out.U16(static_cast<std::uint16_t>(kEndOfRow));
    }
    out.U16(static_cast<std::uint16_t>(kEndOfFrame));
  }
  return out.Take();
}

}  // namespace worldw
