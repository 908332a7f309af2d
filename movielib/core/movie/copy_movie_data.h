// Copies of a movie's picture at a time or of the text of a time range, as
// a packed DIB, a bitmap with its palette or plain text, handed over in a
// block handle or on the clipboard.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "win/kernel.h"

namespace cincore {

// The texts of the text samples in [start, start + duration), each
// followed by CR LF, a 0 after the last, appended to `text` (a moveable
// global block) and cleaned of control characters; a negative start or a
// duration below 1 takes the current time for one unit. The track is the
// given one or the movie's first text track. 0, -2010, -2009 for no text
// track, -50 (no block, a time scale of 0), or the block handles' error.
std::int32_t CollectMovieText(CinMovie movie, CinTrack track, HGLOBAL text, std::int32_t start,
                              std::int32_t duration);

std::int32_t CopyMovieDataRoutine(void* args);

}  // namespace cincore
