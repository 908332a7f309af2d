/*
 * Fills the shared selector table with the movie, track, media, time-value, sample and scheduler
 * routines, one routine per kCore index. Each statement writes to its own named slot, so their
 * order has no effect. Slots not named here keep whatever they held before the call. A slot that
 * was already filled is overwritten.
 */
#include "movie/movie_selectors.h"

#include "movie/movie_selector_routines.h"

namespace cincore {

// std::array's operator[] does no bounds check, so every kCore constant used here must be below
// kCoreSelectorCount. The table is taken by reference and changed in place.
void InstallMovieSelectors(std::array<SelectorRoutine, kCoreSelectorCount>& table) {
  // Controller and file routines come first; the same selector names in movie_selector_routines.h
  // say which source file implements each one.
  table[kCoreOpenMovieController] = OpenMovieControllerRoutine;
  table[kCoreCloseMovieController] = CloseMovieControllerRoutine;
  table[kCoreOpenMovieFile] = OpenMovieFileRoutine;
  table[kCoreCloseMovieFile] = CloseMovieFileRoutine;
  table[kCoreNewMovieFromFile] = NewMovieFromFileRoutine;
  table[kCoreNewMovieFromFileHandle] = NewMovieFromFileHandleRoutine;
  table[kCoreGetMovieRect] = GetMovieRectRoutine;
  table[kCoreSetMovieRect] = SetMovieRectRoutine;
  table[kCoreIsPointInMovieRect] = IsPointInMovieRectRoutine;
  table[kCoreScaleRectToScreen] = ScaleRectToScreenRoutine;
  table[kCoreGetMovieMatrix] = GetMovieMatrixRoutine;
  table[kCoreGetTrackMatrix] = GetTrackMatrixRoutine;
  table[kCoreConcatMatrices] = ConcatMatricesRoutine;
  table[kCoreMapRectThroughMatrix] = MapRectThroughMatrixRoutine;
  table[kCoreGetTrackIntegerSize] = GetTrackIntegerSizeRoutine;
  table[kCoreCheckTrackVisible] = CheckTrackVisibleRoutine;
  table[kCoreAlignWindowForDisplay] = AlignWindowForDisplayRoutine;
  table[kCoreDisposeMovie] = DisposeMovieRoutine;
  table[kCoreIsMovieActive] = IsMovieActiveRoutine;
  table[kCoreSetMovieActive] = SetMovieActiveRoutine;
  table[kCorePrepareMoviePlayback] = PrepareMoviePlaybackRoutine;
  table[kCoreSetMoviePlayFlags] = SetMoviePlayFlagsRoutine;
  table[kCoreGetMovieMediaStatus] = GetMovieMediaStatusRoutine;
  table[kCoreGetMoviePreferredRate] = GetMoviePreferredRateRoutine;
  table[kCoreGetMoviePreferredVolume] = GetMoviePreferredVolumeRoutine;
  table[kCoreGetMovieUserData] = GetMovieUserDataRoutine;
  table[kCoreSetMovieDrawCallbacks] = SetMovieDrawCallbacksRoutine;
  table[kCoreInvalidateMovie] = InvalidateMovieRoutine;
  // The time-record arithmetic selectors (rescale, add, subtract) work on the record the caller
  // passes rather than on a movie's state, and they share this block with the movie time getters.
  table[kCoreRescaleTimeRecord] = RescaleTimeRecordRoutine;
  table[kCoreAddTimeRecord] = AddTimeRecordRoutine;
  table[kCoreSubtractTimeRecord] = SubtractTimeRecordRoutine;
  table[kCoreGetMovieDuration] = GetMovieDurationRoutine;
  table[kCoreGetMovieTimeScale] = GetMovieTimeScaleRoutine;
  table[kCoreGetMovieCurrentTime] = GetMovieCurrentTimeRoutine;
  table[kCoreGetMoviePosterTime] = GetMoviePosterTimeRoutine;
  table[kCoreGetMovieCreationTime] = GetMovieCreationTimeRoutine;
  table[kCoreGetMovieModificationTime] = GetMovieModificationTimeRoutine;
  table[kCoreGetMoviePlayRange] = GetMoviePlayRangeRoutine;
  table[kCoreGetMovieSelection] = GetMovieSelectionRoutine;
  table[kCoreScaleTimeToMedia] = ScaleTimeToMediaRoutine;
  table[kCoreFindMovieTrackOfType] = FindMovieTrackOfTypeRoutine;
  table[kCoreGetMovieTrackByIndex] = GetMovieTrackByIndexRoutine;
  table[kCoreCountMovieTracks] = CountMovieTracksRoutine;
  table[kCoreGetTrackMovie] = GetTrackMovieRoutine;
  table[kCoreGetTrackMedia] = GetTrackMediaRoutine;
  table[kCoreGetMediaTrack] = GetMediaTrackRoutine;
  table[kCoreSetTrackEnabled] = SetTrackEnabledRoutine;
  table[kCoreIsTrackEnabled] = IsTrackEnabledRoutine;
  table[kCoreGetMediaTimeScale] = GetMediaTimeScaleRoutine;
  table[kCoreGetMediaLanguage] = GetMediaLanguageRoutine;
  table[kCoreGetMediaHandlerInfo] = GetMediaHandlerInfoRoutine;
  table[kCoreCopyMediaSampleDescription] = CopyMediaSampleDescriptionRoutine;
  table[kCoreGetMovieDataSizeInRange] = GetMovieDataSizeInRangeRoutine;
  // The sample routines are installed before the scheduler routines, although the header declares
  // them in the other order; since each write names its slot, neither order matters.
  table[kCoreReadMediaSample] = ReadMediaSampleRoutine;
  table[kCoreGetMovieVideoDescription] = GetMovieVideoDescriptionRoutine;
  table[kCoreFindTextInMovie] = FindTextInMovieRoutine;
  // These scheduler slots expose the routine forms; playback_functions.cpp calls
  // RegisterSchedulerTask, RemoveSchedulerTask and ScheduleTaskAt directly instead of going
  // through the table.
  table[kCoreRegisterSchedulerTask] = RegisterSchedulerTaskRoutine;
  table[kCoreRemoveSchedulerTask] = RemoveSchedulerTaskRoutine;
  table[kCoreScheduleTaskAt] = ScheduleTaskAtRoutine;
}

}  // namespace cincore
