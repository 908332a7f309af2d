/*
 * Builds two kinds of ripple and serializes a water effect. MakeRippleWater gives each frame
 * per-row copy runs, and MakeRingRipple gives each frame per-row displacement runs.
 * EncodeWaterEffect writes a header and a frame offset table. It then writes each frame's rows,
 * patching that frame's table entry with its starting offset as it goes.
 */
#include "water_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace worldw {
namespace {

constexpr std::int16_t kEndOfRow = 1;
constexpr std::int16_t kDisplacementRun = 2;
constexpr std::int16_t kCopyRun = 3;
constexpr std::int16_t kEndOfFrame = 4;
// Two words, a 32-bit offset and five rectangle and rate words: 2+2+4+10 bytes, so the frame table
// starts at byte 18.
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
      // The wave repeats every 12 rows and advances by 1/frameCount of a wave per frame, so the
      // last frame leads back into the first. Row 3, frame 0: phase π/2, sine 1, source = y +
      // amplitude.
      const double phase = 2 * std::numbers::pi * ((y - rect.top) / kRowsPerWave + static_cast<double>(f) / frameCount);
      // Clamping keeps the source row inside the rectangle.
      const int source = std::clamp(y + static_cast<int>(std::lround(amplitude * std::sin(phase))),
                                    static_cast<int>(rect.top), rect.bottom - 1);
      rows.push_back({WaterRun{rect.left, rect.left, static_cast<std::int16_t>(source), static_cast<std::int16_t>(width)}});
    }
    effect.frames.push_back(std::move(rows));
  }
  return effect;
}

WaterEffect MakeRingRipple(const Rect& rect, std::int16_t framesPerSecond, int frameCount, int amplitude) {
  WaterEffect effect;
  effect.rect = rect;
  effect.framesPerSecond = framesPerSecond;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const double maxRadius = std::hypot(width / 2.0, height / 2.0);
  for (int f = 0; f < frameCount; ++f) {
    // The radius runs from 1/(n+1) to n/(n+1) of the half-diagonal. With 3 frames that is a
    // quarter, half and three quarters, so it is never zero.
    const double radius = maxRadius * (f + 1) / (frameCount + 1);
    std::vector<std::vector<WaterDisplacementRun>> rows;
    // Coordinates here are relative to the area, unlike the absolute rows above.
    for (int y = 0; y < height; ++y) {
      WaterDisplacementRun run;
      for (int x = 0; x < width; ++x) {
        const double dx = x - width / 2.0;
        const double dy = y - height / 2.0;
        const double distance = std::hypot(dx, dy);
        // The weight is 1 on the ring and falls linearly to 0 at 3 pixels from it.
        const double onRing = std::max(0.0, 1.0 - std::abs(distance - radius) / 3.0);
        // Dividing by the distance makes (dx, dy)·push a vector of length amplitude·onRing
        // pointing outward. The centre pixel stays put.
        const double push = distance > 0 ? amplitude * onRing / distance : 0;
        const int sx = std::clamp(static_cast<int>(std::lround(x + dx * push)), 0, width - 1);
        const int sy = std::clamp(static_cast<int>(std::lround(y + dy * push)), 0, height - 1);
        run.points.emplace_back(static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy));
      }
      rows.push_back({std::move(run)});
    }
    effect.displacements.push_back(std::move(rows));
  }
  return effect;
}

Bytes EncodeWaterEffect(const WaterEffect& effect) {
  vorlak::BigEndianWriter out;
  out.U16(static_cast<std::uint16_t>(effect.firstWord));
  // A frame missing from one list simply has no runs of that kind.
  const std::size_t frameCount = std::max(effect.frames.size(), effect.displacements.size());
  out.U16(static_cast<std::uint16_t>(frameCount));
  out.U32(static_cast<std::uint32_t>(kHeaderSize));
  PutWords(out, std::vector<std::int16_t>{effect.rect.left, effect.rect.top, effect.rect.right, effect.rect.bottom,
                                      effect.framesPerSecond});
  const std::size_t table = out.Size();
  // Zero offsets are reserved here and filled in as each frame is written.
  for (std::size_t f = 0; f < frameCount; ++f) out.U32(0);
  for (std::size_t f = 0; f < frameCount; ++f) {
    out.PatchU32(table + 4 * f, static_cast<std::uint32_t>(out.Size()));
    const auto* copies = f < effect.frames.size() ? &effect.frames[f] : nullptr;
    const auto* moves = f < effect.displacements.size() ? &effect.displacements[f] : nullptr;
    // Each row writes its copy runs, then its displacement runs, then a row end.
    const std::size_t rows = std::max(copies != nullptr ? copies->size() : 0, moves != nullptr ? moves->size() : 0);
    for (std::size_t row = 0; row < rows; ++row) {
      if (copies != nullptr && row < copies->size())
        for (const WaterRun& run : (*copies)[row])
          PutWords(out, std::vector<std::int16_t>{kCopyRun, run.destinationX, run.sourceX, run.sourceRow, run.length});
      if (moves != nullptr && row < moves->size())
        for (const WaterDisplacementRun& run : (*moves)[row]) {
          PutWords(out, std::vector<std::int16_t>{kDisplacementRun, run.x,
                                                  static_cast<std::int16_t>(run.points.size())});
          for (const auto& [sx, sy] : run.points) PutWords(out, std::vector<std::int16_t>{sx, sy});
        }
      out.U16(static_cast<std::uint16_t>(kEndOfRow));
    }
    out.U16(static_cast<std::uint16_t>(kEndOfFrame));
  }
  return out.Take();
}

}  // namespace worldw
