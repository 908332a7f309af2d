// The library's exports by name, and what it does when it is loaded into a
// process (nothing runs when it leaves it: see library_life.h).
#include "api_entry.h"
#include "cincore/core_calls.h"
#include "colour_translation.h"
#include "default_colour_tables.h"
#include "library_life.h"
#include "core/math/byte_swap.h"
#include "memory_exports.h"
#include "movie/playback_functions.h"
#include "cincore/playback_calls.h"
#include "sound/wave_out.h"
#include "time/scheduler.h"

extern "C" {

// The interface code is dropped; only the selector and args reach CoreEntry.
CIN_EXPORT std::int32_t _EntryPoint(std::uint16_t, std::int16_t selector, void* args) {
  return cincore::CoreEntry(selector, args);
}

// The code comes back unchanged, so a caller can record an error and return it in one expression.
CIN_EXPORT std::int16_t RecordError(std::int16_t code) { return cincore::RecordError(code); }

// Hands the wave-output call table to the sound code and answers whatever it answers.
CIN_EXPORT std::int32_t SetWaveOutCalls(const CinWaveOutCalls* calls) { return cincore::SetWaveOutCalls(calls); }

// The memory exports only forward. Per core_calls.h they take no lock and any thread may call
// them.
CIN_EXPORT void* GetMemory(std::uint32_t bytes) { return cincore::GetMemory(bytes); }
CIN_EXPORT void* ReallocateMemory(void* block, std::uint32_t bytes) { return cincore::ReallocateMemory(block, bytes); }
CIN_EXPORT std::int32_t FreeMemory(void* block) { return cincore::FreeMemory(block); }

// The 16-bit depth widens to int. A depth other than 1, 2, 4, 8, 33, 34, 36 or 40 answers null,
// and the caller frees a returned block with FreeMemory.
CIN_EXPORT void* GetDefaultColorTable(std::int16_t depth) { return cincore::GetDefaultColorTable(depth); }

// The window arrives untyped and is cast back to the platform HWND that the core's hook takes.
CIN_EXPORT void VidWindowHook(void* window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  cincore::VidWindowHook(static_cast<HWND>(window), message, wParam, lParam);
}

// The byte-order exports forward to the core's byte-swap code.
CIN_EXPORT std::uint16_t Flip16(std::uint16_t value) { return movielib::core::Flip16(value); }
CIN_EXPORT std::uint32_t Flip32(std::uint32_t value) { return movielib::core::Flip32(value); }
CIN_EXPORT void Flip16Many(void* values, std::int32_t count) { movielib::core::Flip16Many(values, count); }
CIN_EXPORT void Flip32Many(void* values, std::int32_t count) { movielib::core::Flip32Many(values, count); }

// The playback functions (playback_calls.h).
CIN_EXPORT std::int32_t IsMovieDone(CinMovie movie) { return cincore::IsMovieDone(movie); }
CIN_EXPORT CinFixed GetMovieRate(CinMovie movie) { return cincore::GetMovieRate(movie); }
// The caller's palette is a LOGPALETTE, passed as void* so that the C header needs no platform
// types.
CIN_EXPORT std::int32_t GetMoviePaletteEntries(CinMovie movie, void* palette) {
  return cincore::GetMoviePaletteEntries(movie, static_cast<LOGPALETTE*>(palette));
}
CIN_EXPORT std::int32_t ScheduleMovieTask(CinMovie movie, std::uint32_t dueMs) {
  return cincore::ScheduleMovieTask(movie, dueMs);
}
CIN_EXPORT std::int32_t CountMovieFramesInRange(CinMovie movie, std::int32_t start, std::int32_t duration) {
  return cincore::CountMovieFramesInRange(movie, start, duration);
}
CIN_EXPORT std::int16_t GetMovieVolume(CinMovie movie) { return cincore::GetMovieVolume(movie); }
CIN_EXPORT void* GetMovieWindow(CinMovie movie) { return cincore::GetMovieWindow(movie); }
CIN_EXPORT std::int32_t GetMovieFrameNumber(CinMovie movie, std::int32_t time) {
  return cincore::GetMovieFrameNumber(movie, time);
}
CIN_EXPORT std::int32_t StepMovieSampleTimes(CinMovie movie, std::int32_t time, std::int32_t n) {
  return cincore::StepMovieSampleTimes(movie, time, n);
}
CIN_EXPORT std::int32_t StepMovieFrames(CinMovie movie, std::int32_t time, std::int32_t n) {
  return cincore::StepMovieFrames(movie, time, n);
}
CIN_EXPORT std::int32_t StepMovieKeyFrames(CinMovie movie, std::int32_t time, std::int32_t n) {
  return cincore::StepMovieKeyFrames(movie, time, n);
}
CIN_EXPORT void RunMovieTask(CinMovie movie) { cincore::RunMovieTask(movie); }
// The core fills a platform RECT, which is copied field by field into the caller's CinRect. With a
// null rect the query still runs and nothing is written.
CIN_EXPORT void GetMovieTracksRect(CinMovie movie, CinRect* rect) {
  RECT r{};
  cincore::GetMovieTracksRect(movie, &r);
  if (rect != nullptr) *rect = CinRect{r.left, r.top, r.right, r.bottom};
}
CIN_EXPORT void SetMovieFrameLog(CinMovie movie, void* log) { cincore::SetMovieFrameLog(movie, log); }
CIN_EXPORT void SetMoviePlayRange(CinMovie movie, std::int32_t start, std::int32_t duration) {
  cincore::SetMoviePlayRange(movie, start, duration);
}
CIN_EXPORT void SetMovieRate(CinMovie movie, CinFixed rate) { cincore::SetMovieRate(movie, rate); }
CIN_EXPORT void SetMovieSelection(CinMovie movie, std::int32_t start, std::int32_t duration) {
  cincore::SetMovieSelection(movie, start, duration);
}
CIN_EXPORT void GoToMovieTime(CinMovie movie, const CinTimeRecord* time) { cincore::GoToMovieTime(movie, time); }
CIN_EXPORT void SetMovieVolume(CinMovie movie, std::int16_t volume) { cincore::SetMovieVolume(movie, volume); }
CIN_EXPORT void SetMovieWindow(CinMovie movie, void* window) {
  cincore::SetMovieWindow(movie, static_cast<HWND>(window));
}
// Answers 0 and does nothing else.
CIN_EXPORT std::int32_t ReturnNoError() { return 0; }
// The scheduler's bool becomes 1 or 0 for C callers.
CIN_EXPORT std::int32_t IsSchedulerDispatching(std::uint32_t threadId) {
  return cincore::IsSchedulerDispatching(threadId) ? 1 : 0;
}

}  // extern "C"

namespace {

// gnu::constructor makes AtLoad run as the library is loaded into a process, so LoadIntoProcess
// prepares the core at load time. No destructor is paired with it.
[[gnu::constructor]] void AtLoad() { cincore::LoadIntoProcess(); }

}  // namespace
