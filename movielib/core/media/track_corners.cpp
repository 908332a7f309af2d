/*
 * Places a track's frame with 16.16 fixed-point matrices. TrackCorners maps the frame through the
 * track's matrix once, and CornersToRect maps that result through the movie's matrix and rounds it
 * to whole units.
 */
#include "media/track_corners.h"

namespace cincore {

namespace core = movielib::core;

namespace {

// 1.0 in Fract form (1 << 30), used as each corner row's w.
constexpr core::Fract kOne = 0x40000000;

LONG Rounded(core::Fixed value) {
  // Adding 0x8000, one half, before the shift rounds to nearest, so 1.5 (0x18000) gives 2. The
  // 64-bit sum cannot overflow.
  return static_cast<LONG>((static_cast<std::int64_t>(value) + 0x8000) >> 16);
}

}  // namespace

core::Matrix TrackCorners(core::Fixed width, core::Fixed height, const core::Matrix& trackMatrix) {
  core::Matrix corners{0, 0, kOne, width, height, kOne, 0, 0, kOne};
  core::ConcatMatrix(&corners, &corners, &trackMatrix);
  return corners;
}

RECT CornersToRect(const core::Matrix& corners, const core::Matrix& movieMatrix) {
  core::Matrix mapped;
  core::ConcatMatrix(&mapped, &corners, &movieMatrix);
  RECT rect;
  rect.left = Rounded(mapped.a);
  rect.top = Rounded(mapped.b);
  rect.right = rect.left + Rounded(static_cast<core::Fixed>(static_cast<std::int64_t>(mapped.c) - mapped.a));
  rect.bottom = rect.top + Rounded(static_cast<core::Fixed>(static_cast<std::int64_t>(mapped.d) - mapped.b));
  return rect;
}

}  // namespace cincore
