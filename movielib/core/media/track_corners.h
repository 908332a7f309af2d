// Where a visual track lies in its movie: the track's frame as corner
// points through the track's matrix (its loader keeps them), and the
// rectangle those make through the movie's matrix.
#pragma once

#include "core/math/matrix.h"
#include "win/types.h"

namespace cincore {

// The points (0, 0), (width, height) and (0, 0), each with w = 1.0, as the
// rows of a matrix, concatenated with the track's matrix.
movielib::core::Matrix TrackCorners(movielib::core::Fixed width, movielib::core::Fixed height,
                                    const movielib::core::Matrix& trackMatrix);

// The corners through the movie's matrix, each coordinate rounded to the
// nearest integer; the right and bottom are the left and top plus the
// rounded differences.
RECT CornersToRect(const movielib::core::Matrix& corners, const movielib::core::Matrix& movieMatrix);

}  // namespace cincore
