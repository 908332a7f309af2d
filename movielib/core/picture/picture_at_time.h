// Pictures of a movie at a time: the video frame due then, decoded and
// described as an uncompressed image, placed where the movie shows it.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "cincore/picture_calls.h"

namespace cincore {

// An expanded picture object of the movie (track 0) or of one of its
// tracks at the movie time; 0 with -2009 for a track of another kind than
// video, text or MPEG, -2010 for no valid movie, -2015 for a time outside
// 0 to the duration, -108 when memory runs out.
CinPicture MakePictureAtTime(CinMovie movie, std::int32_t time, CinTrack track);

std::int32_t GetMoviePictureAtTimeRoutine(void* args);
std::int32_t GetMoviePosterPictureRoutine(void* args);
std::int32_t GetTrackPictureAtTimeRoutine(void* args);

}  // namespace cincore
