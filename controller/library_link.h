// What the controller calls of the movie library and the registry: the
// two entries the registry hands over while it identifies the component,
// and the library's playback functions, looked up by name in the loaded
// library when its entry arrives. Every call answers a neutral value while
// nothing is bound.
#pragma once

#include <cstdint>

#include "cincore/movie_calls.h"
#include "cincore/playback_calls.h"
#include "cinreg/component_abi.h"

namespace cinbar {

void ReceiveCoreEntry(CinEntryProc entry);
void ReceiveRegistryEntry(CinEntryProc entry);

std::int32_t CoreCall(std::int16_t selector, void* args);
std::int32_t RegistryCall(std::int16_t selector, void* args);

// The playback functions (null-safe wrappers).
std::int32_t IsMovieDone(CinMovie movie);
CinFixed GetMovieRate(CinMovie movie);
std::int32_t GetMoviePaletteEntries(CinMovie movie, void* logPalette);
void ScheduleMovieTask(CinMovie movie, std::uint32_t dueMs);
void RecordError(std::int32_t error);
std::int16_t GetMovieVolume(CinMovie movie);
std::int32_t StepMovieSampleTimes(CinMovie movie, std::int32_t time, std::int32_t count);
void RunMovieTask(CinMovie movie);
void GetMovieTracksRect(CinMovie movie, CinRect* rect);
void SetMoviePlayRange(CinMovie movie, std::int32_t start, std::int32_t duration);
void SetMovieRate(CinMovie movie, CinFixed rate);
void SetMovieSelection(CinMovie movie, std::int32_t start, std::int32_t duration);
void GoToMovieTime(CinMovie movie, std::int32_t time, std::int32_t timeScale);
void SetMovieVolume(CinMovie movie, std::int16_t volume);
void SetMovieWindow(CinMovie movie, void* window);

// The library's selectors the controller uses.
CinRect GetMovieRect(CinMovie movie);
void SetMovieRect(CinMovie movie, const CinRect& rect);
std::int32_t GetMovieDuration(CinMovie movie);
CinFixed GetMoviePreferredRate(CinMovie movie);
std::int32_t GetMovieTimeScale(CinMovie movie);
std::int32_t GetMovieCurrentTime(CinMovie movie);
std::int32_t GetMovieSoundInfo(CinMovie movie);
std::int32_t GetMovieVideoDescription(CinMovie movie, std::uint8_t (&description)[86]);
void PrepareMoviePlayback(CinMovie movie, std::int32_t time);
void InvalidateMovie(CinMovie movie);
void SetMoviePlayFlags(CinMovie movie, std::uint32_t value, std::uint32_t mask);
bool MovieHasTrackOfType(CinMovie movie, FourCharCode type);
void GetMovieSelection(CinMovie movie, std::int32_t* start, std::int32_t* duration);
// Milliseconds `ms` from now, through the library's time arithmetic.
std::uint32_t MsFromNow(std::uint32_t now, std::int32_t ms);

void SetInstanceStorage(ComponentInstance instance, std::uintptr_t storage);
std::uintptr_t GetInstanceStorage(ComponentInstance instance);

}  // namespace cinbar
