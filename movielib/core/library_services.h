// The services the library starts at its first use and stops at its last,
// and what a client's departure disposes: the scheduler, sound and music
// output, and the thread's movies.
#pragma once

#include <cstdint>

#include "time/scheduler.h"
#include "win/user.h"

namespace cincore {

// The scheduler: time/scheduler.h.

bool StartSoundOutput();  // sound/sound_output_settings.h
bool StartMusicOutput();  // music/music_output.h

// Disposes an open object of the thread as a movie (movie/movie_life.cpp).
void DisposeOpenMovie(std::uint32_t movie);

}  // namespace cincore
