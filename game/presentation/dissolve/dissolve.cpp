/*
 * Dissolves a rectangle from a source port into a destination port, one table entry at a time. The
 * constructor accepts only two ports of the same 16- or 32-bit depth, clips the rectangle to both
 * ports' bounds and picks the step table for the key. Each DissolveStep call draws the entries
 * that have come due, and Draw turns one entry into a grid of every n-th column and row for the
 * kernel of that depth.
 */
#include "dissolve/dissolve.h"

#include <algorithm>

#include "dissolve/dissolve_kernels.h"

namespace game {
namespace {

// How many of count pixels a divisor and phase cover; 0 for a divisor the
// tables do not use.
int Covered(int count, int divisor, int phase) {
  // The phase must be below the divisor. For example, count 10, divisor 4 and phase 1 give 10/4 =
  // 2, plus 1 because 1 < 10%4, so 3 pixels (offsets 1, 5 and 9).
  if (divisor != 1 && divisor != 2 && divisor != 3 && divisor != 4 && divisor != 8) return 0;
  if (phase >= divisor) return 0;
  return count / divisor + (phase < count % divisor ? 1 : 0);
}

}  // namespace

Dissolve::Dissolve(GfxPort* source, GfxPort* destination, std::int16_t key, const Rect& rect)
    : source_(PortPixels::Of(source)), destination_(PortPixels::Of(destination)) {
  // Ports that are invalid or of unequal or other depths return here, before any table is chosen.
  if (!source_.Valid() || !destination_.Valid()) return;
  const std::uint16_t depth = source_.Depth();
  if ((depth != 16 && depth != 32) || destination_.Depth() != depth) return;
  const Rect& a = source_.Bounds();
  const Rect& b = destination_.Bounds();
  rect_ = Rect{std::max({rect.left, a.left, b.left}), std::max({rect.top, a.top, b.top}),
               std::min({rect.right, a.right, b.right}), std::min({rect.bottom, a.bottom, b.bottom})};
  // A rectangle outside either port has a negative extent; clamping it to 0 makes Draw do nothing.
  width_ = std::max(rect_.right - rect_.left, 0);
  height_ = std::max(rect_.bottom - rect_.top, 0);
  table_ = FindDissolveTable(key);
  current_ = table_;
  stepCount_ = DissolveStepCount(key);
}

std::int16_t Dissolve::DissolveStep() {
  if (table_ == nullptr) return 1;
  // Each call draws every entry whose step is at or below the counter. The first entry with a
  // nonzero end stops the walk, and that end is returned from then on.
  while (end_ == 0 && current_->step <= counter_) {
    end_ = current_->end;
    if (end_ == 0) Draw(*current_);
    ++current_;
  }
  ++counter_;
  return end_;
}

void Dissolve::Draw(const DissolveEntry& entry) {
  if (width_ == 0 || height_ == 0) return;
  const int cd = entry.columnDivisor;
  const int rd = entry.rowDivisor;
  int cp = entry.columnPhase;
  int rp = entry.rowPhase;
  int columns = Covered(width_, cd, cp);
  int rows = Covered(height_, rd, rp);
  DissolveGrid grid{};
  grid.kind = entry.kind;
  grid.spacing = cd;
  grid.sourceStride = rd * source_.Pitch();
  grid.destinationStride = rd * destination_.Pitch();

  // The neighbour kinds blend half way toward a neighbour of the old
  // picture, inside the rectangle: a grid column or row whose neighbour
  // lies outside it is left out.
  int sourceDx = 0;
  int sourceDy = 0;
  bool fromDestination = false;
  switch (entry.kind) {
    case kDissolveLeftNeighbour:
      if (cp == 0) {
        cp += cd;
        --columns;
      }
      sourceDx = -1;
      fromDestination = true;
      break;
    case kDissolveRightNeighbour:
      // The last column's right neighbour must lie inside the rectangle. For example, width 10,
      // divisor 4 and phase 1 put the last of 3 columns at 9, whose neighbour 10 is outside, so 2
      // columns remain.
      if (cp + (columns - 1) * cd + 1 >= width_) --columns;
      sourceDx = 1;
      fromDestination = true;
      break;
    case kDissolveNeighbourAbove:
      if (rp == 0) {
        rp += rd;
        --rows;
      }
      sourceDy = -1;
      fromDestination = true;
      break;
    case kDissolveNeighbourBelow:
      if (rp + (rows - 1) * rd + 1 >= height_) --rows;
      sourceDy = 1;
      fromDestination = true;
      break;
    default:
      break;
  }
  if (columns <= 0 || rows <= 0) return;
  const int x = rect_.left + cp;
  const int y = rect_.top + rp;
  grid.columns = columns;
  grid.rows = rows;
  grid.destination = destination_.At(x, y);
  // The neighbour kinds blend the destination with itself, one pixel over and at its own stride.
  if (fromDestination) {
    grid.source = destination_.At(x + sourceDx, y + sourceDy);
    grid.sourceStride = grid.destinationStride;
    grid.kind = kDissolveHalf;
  } else {
    grid.source = source_.At(x, y);
  }
  if (destination_.Depth() == 16) {
    DissolveGrid16(grid);
  } else {
    DissolveGrid32(grid);
  }
}

}  // namespace game
