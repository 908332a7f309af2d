// The routines behind the movie, track, media, time-value and scheduler
// selectors, one signature for all (selector_routines.h).
#pragma once

#include <cstdint>

namespace cincore {

// controller_selectors.cpp
std::int32_t OpenMovieControllerRoutine(void* args);
// Each routine here has the same shape: one untyped pointer to an argument record whose type
// depends on the selector, and a 32-bit result. That shared shape is why InstallMovieSelectors can
// store every one of them in a SelectorRoutine table; CallWith in the test support passes the
// address of such a typed record.
std::int32_t CloseMovieControllerRoutine(void* args);

// file_selectors.cpp
std::int32_t OpenMovieFileRoutine(void* args);
std::int32_t CloseMovieFileRoutine(void* args);
std::int32_t NewMovieFromFileRoutine(void* args);
std::int32_t NewMovieFromFileHandleRoutine(void* args);

// geometry_selectors.cpp
std::int32_t GetMovieRectRoutine(void* args);
std::int32_t SetMovieRectRoutine(void* args);
std::int32_t IsPointInMovieRectRoutine(void* args);
std::int32_t ScaleRectToScreenRoutine(void* args);
std::int32_t GetMovieMatrixRoutine(void* args);
std::int32_t GetTrackMatrixRoutine(void* args);
std::int32_t ConcatMatricesRoutine(void* args);
std::int32_t MapRectThroughMatrixRoutine(void* args);
std::int32_t GetTrackIntegerSizeRoutine(void* args);
std::int32_t CheckTrackVisibleRoutine(void* args);
std::int32_t AlignWindowForDisplayRoutine(void* args);

// state_selectors.cpp
std::int32_t DisposeMovieRoutine(void* args);
std::int32_t IsMovieActiveRoutine(void* args);
std::int32_t SetMovieActiveRoutine(void* args);
std::int32_t PrepareMoviePlaybackRoutine(void* args);
std::int32_t SetMoviePlayFlagsRoutine(void* args);
std::int32_t GetMovieMediaStatusRoutine(void* args);
std::int32_t GetMoviePreferredRateRoutine(void* args);
std::int32_t GetMoviePreferredVolumeRoutine(void* args);
std::int32_t GetMovieUserDataRoutine(void* args);
std::int32_t SetMovieDrawCallbacksRoutine(void* args);
std::int32_t InvalidateMovieRoutine(void* args);

// time_selectors.cpp
std::int32_t RescaleTimeRecordRoutine(void* args);
// The add and subtract routines sit beside rescale and are installed in their own slots,
// kCoreAddTimeRecord and kCoreSubtractTimeRecord.
std::int32_t AddTimeRecordRoutine(void* args);
std::int32_t SubtractTimeRecordRoutine(void* args);
std::int32_t GetMovieDurationRoutine(void* args);
std::int32_t GetMovieTimeScaleRoutine(void* args);
std::int32_t GetMovieCurrentTimeRoutine(void* args);
std::int32_t GetMoviePosterTimeRoutine(void* args);
std::int32_t GetMovieCreationTimeRoutine(void* args);
std::int32_t GetMovieModificationTimeRoutine(void* args);
std::int32_t GetMoviePlayRangeRoutine(void* args);
std::int32_t GetMovieSelectionRoutine(void* args);
std::int32_t ScaleTimeToMediaRoutine(void* args);

// track_selectors.cpp
std::int32_t FindMovieTrackOfTypeRoutine(void* args);
std::int32_t GetMovieTrackByIndexRoutine(void* args);
std::int32_t CountMovieTracksRoutine(void* args);
std::int32_t GetTrackMovieRoutine(void* args);
std::int32_t GetTrackMediaRoutine(void* args);
std::int32_t GetMediaTrackRoutine(void* args);
std::int32_t SetTrackEnabledRoutine(void* args);
std::int32_t IsTrackEnabledRoutine(void* args);
std::int32_t GetMediaTimeScaleRoutine(void* args);
std::int32_t GetMediaLanguageRoutine(void* args);
std::int32_t GetMediaHandlerInfoRoutine(void* args);
std::int32_t CopyMediaSampleDescriptionRoutine(void* args);
std::int32_t GetMovieDataSizeInRangeRoutine(void* args);

// scheduler_selectors.cpp
std::int32_t RegisterSchedulerTaskRoutine(void* args);
// These are the selector-facing routines. Playback code calls the same-named functions without the
// Routine suffix directly, passing the movie's self handle.
std::int32_t RemoveSchedulerTaskRoutine(void* args);
std::int32_t ScheduleTaskAtRoutine(void* args);

// sample_selectors.cpp
std::int32_t ReadMediaSampleRoutine(void* args);
// The sample routines are declared after the scheduler ones but installed before them; only the
// named slot decides where each one goes.
std::int32_t GetMovieVideoDescriptionRoutine(void* args);
std::int32_t FindTextInMovieRoutine(void* args);

}  // namespace cincore
