/*
 * Picks the moment for a movie's next scheduler task and passes it to ScheduleTaskAt: the
 * requested latest time, held between now and kSchedulerMaxDelayMs ahead, is pulled earlier to
 * just after the next video frame falls due, while the clock runs inside the play range.
 */
#include "time/movie_next_task.h"

#include <algorithm>

#include "movie/movie_record.h"
#include "time/movie_clock.h"
#include "time/sample_index.h"
#include "time/scheduler.h"
#include "win/winmm.h"

namespace cincore {

void ScheduleMovieNextTask(MovieRecord& movie, std::uint32_t latestMs) {
  if (!movie.windowTaskRegistered) return;
  const std::uint32_t now = timeGetTime();
  const std::int32_t maxAhead = static_cast<std::int32_t>(kSchedulerMaxDelayMs);
  // 0 asks for now and 0xFFFFFFFF for as late as may be, whatever the clock
  // reads; any other time is taken as a clock value near now.
  std::int32_t ahead = latestMs == 0 ? 0 : latestMs == 0xFFFFFFFFu ? maxAhead : static_cast<std::int32_t>(latestMs - now);
  // A requested time already past gives a negative distance and becomes 0, so the task is due now.
  ahead = std::clamp(ahead, 0, maxAhead);

  const MediaRecord* video = movie.video.get();
  bool byFrame = movie.rate != 0 && video != nullptr && video->currentSample != 0 && !video->samples.empty();
  if (byFrame) {
    const std::int32_t current = GetMovieTimeNow(movie);
    if (movie.rate > 0 && current >= movie.playEnd) byFrame = false;
    if (movie.rate < 0 && current <= movie.playStart) byFrame = false;
  }
  if (byFrame) {
    const std::int32_t next = movie.rate > 0 ? video->currentSample + 1 : video->currentSample;
    const std::int32_t frameTime = ClampToPlayRange(movie, SampleTimeAt(video->samples, next));
    // One ms after the first whole ms at which the clock reads the frame's time; a due time
    // already past counts as now.
    const std::uint32_t due = MovieTimeToMs(movie, frameTime) + 1;
    ahead = std::min(ahead, std::max(static_cast<std::int32_t>(due - now), 0));
  }
  ScheduleTaskAt(movie.self, now + static_cast<std::uint32_t>(ahead));
}

}  // namespace cincore
