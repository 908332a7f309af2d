// When a movie's next task is asked for: by its next video frame, and at
// the latest by the time given (never before now, never more than 500 ms
// ahead). Nothing happens unless the movie's window task is registered.
#pragma once

#include <cstdint>

namespace cincore {

struct MovieRecord;

void ScheduleMovieNextTask(MovieRecord& movie, std::uint32_t latestMs);

}  // namespace cincore
