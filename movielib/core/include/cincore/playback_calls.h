/* The movie library's playback functions, exported by name (what was
 * reached by ordinal 505 to 528): plain calls that take no lock and run on
 * the movie's owner thread. Movies are CinMovie numbers (movie_calls.h); an
 * invalid movie gets the neutral answer each line gives. */
#ifndef CINCORE_PLAYBACK_CALLS_H
#define CINCORE_PLAYBACK_CALLS_H

#include <stdint.h>

#include "cincore/movie_calls.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t (*CinIsMovieDoneProc)(CinMovie movie);                         /* IsMovieDone: 1 when invalid */
typedef CinFixed (*CinGetMovieRateProc)(CinMovie movie);                       /* GetMovieRate */
typedef int32_t (*CinGetMoviePaletteEntriesProc)(CinMovie movie, void* logPalette); /* GetMoviePaletteEntries */
typedef int32_t (*CinScheduleMovieTaskProc)(CinMovie movie, uint32_t dueMs);   /* ScheduleMovieTask */
typedef int32_t (*CinCountMovieFramesInRangeProc)(CinMovie movie, int32_t start, int32_t duration);
typedef int16_t (*CinGetMovieVolumeProc)(CinMovie movie);                      /* GetMovieVolume */
typedef void* (*CinGetMovieWindowProc)(CinMovie movie);                        /* GetMovieWindow */
typedef int32_t (*CinGetMovieFrameNumberProc)(CinMovie movie, int32_t time);   /* GetMovieFrameNumber */
typedef int32_t (*CinStepMovieTimesProc)(CinMovie movie, int32_t time, int32_t count); /* StepMovieSampleTimes, StepMovieFrames, StepMovieKeyFrames */
typedef void (*CinRunMovieTaskProc)(CinMovie movie);                           /* RunMovieTask */
typedef void (*CinGetMovieTracksRectProc)(CinMovie movie, CinRect* rect);      /* GetMovieTracksRect */
typedef void (*CinSetMovieFrameLogProc)(CinMovie movie, void* log);            /* SetMovieFrameLog */
typedef void (*CinSetMovieRangeProc)(CinMovie movie, int32_t start, int32_t duration); /* SetMoviePlayRange, SetMovieSelection */
typedef void (*CinSetMovieRateProc)(CinMovie movie, CinFixed rate);            /* SetMovieRate */
typedef void (*CinGoToMovieTimeProc)(CinMovie movie, const CinTimeRecord* time); /* GoToMovieTime */
typedef void (*CinSetMovieVolumeProc)(CinMovie movie, int16_t volume);         /* SetMovieVolume */
typedef void (*CinSetMovieWindowProc)(CinMovie movie, void* window);           /* SetMovieWindow */
typedef int32_t (*CinReturnNoErrorProc)(void);                                 /* ReturnNoError */
typedef int32_t (*CinIsSchedulerDispatchingProc)(uint32_t threadId);           /* IsSchedulerDispatching */

#ifdef __cplusplus
}
#endif

#endif
