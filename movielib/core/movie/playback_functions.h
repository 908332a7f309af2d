// The playback functions the library exports by name, and the unexported
// ones of the same group that the picture code and CopyMovieData use. They
// take no lock and run on the movie's owner thread; where one needs a
// locked routine it goes through the API.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cincore/movie_calls.h"
#include "win/gdi.h"
#include "win/types.h"

namespace cincore {

std::int32_t IsMovieDone(CinMovie movie);
std::int32_t GetMovieRate(CinMovie movie);
std::int32_t GetMoviePaletteEntries(CinMovie movie, LOGPALETTE* palette);
std::int32_t ScheduleMovieTask(CinMovie movie, std::uint32_t dueMs);
std::int32_t CountMovieFramesInRange(CinMovie movie, std::int32_t start, std::int32_t duration);
std::int16_t GetMovieVolume(CinMovie movie);
HWND GetMovieWindow(CinMovie movie);
std::int32_t GetMovieFrameNumber(CinMovie movie, std::int32_t time);
std::int32_t StepMovieSampleTimes(CinMovie movie, std::int32_t time, std::int32_t n);
std::int32_t StepMovieFrames(CinMovie movie, std::int32_t time, std::int32_t n);
std::int32_t StepMovieKeyFrames(CinMovie movie, std::int32_t time, std::int32_t n);
void RunMovieTask(CinMovie movie);
void GetMovieTracksRect(CinMovie movie, RECT* rect);
void SetMovieFrameLog(CinMovie movie, void* log);
void SetMoviePlayRange(CinMovie movie, std::int32_t start, std::int32_t duration);
void SetMovieRate(CinMovie movie, std::int32_t rate);
void SetMovieSelection(CinMovie movie, std::int32_t start, std::int32_t duration);
void GoToMovieTime(CinMovie movie, const CinTimeRecord* time);
void SetMovieVolume(CinMovie movie, std::int32_t volume);
void SetMovieWindow(CinMovie movie, HWND window);

// Unexported. Each validates the movie; a missing video medium records
// -2054 on it.
std::uint8_t* GetVideoDescriptionAtTime(CinMovie movie, std::int32_t time);
std::int32_t DecodeVideoFrameAtTime(CinMovie movie, std::int32_t time, std::uint8_t* buffer);
std::int32_t GetVideoFrameDepthAtTime(CinMovie movie, std::int32_t time);
std::int32_t GetVideoFrameSizeAtTime(CinMovie movie, std::int32_t time);
// Unexported. Each validates the movie; a missing (or hidden) text medium
// records -2160 on it. The text box is the sample's description record
// (1, or 0 for none); the description a copy the caller frees; a rendered
// frame is width x height x 3 bytes of red, green, blue (1 written, 0 not,
// -1 for a sample that is not a frame); the frame size that and 16 more, or
// -1.
struct TextDescriptionRecord;
std::int32_t GetTextBoxAtTime(CinMovie movie, std::int32_t time, TextDescriptionRecord* box);
std::uint8_t* GetTextDescriptionAtTime(CinMovie movie, std::int32_t time);
std::int32_t RenderTextFrameAtTime(CinMovie movie, std::int32_t time, std::uint8_t* buffer, std::size_t bufferSize);
std::int32_t GetTextFrameSizeAtTime(CinMovie movie, std::int32_t time);

// Unexported. Each validates the movie; a missing (or hidden) MPEG medium
// records -2161 on it. The frame at the time is width x height x 3 bytes
// of red, green, blue, top row first, with its rectangle (1 written, 0
// not); its size that rounded up to 4 bytes, or -1; the descriptions an
// 86-byte image description and a 36-byte sound description, native (0,
// -2010 for an invalid movie, or -2161).
std::int32_t GetMPEGFrameAtTime(CinMovie movie, std::int32_t time, std::uint8_t* buffer, RECT* rect);
std::int32_t GetMPEGFrameSizeAtTime(CinMovie movie, std::int32_t time);
std::int32_t GetMPEGDescriptions(CinMovie movie, std::uint8_t* image, std::uint8_t* sound);

// The colour table of the first visible visual medium: the movie's own
// (owner word 0xFFFF) or a default one the caller frees (the owner word is
// its id). Null when there is none.
std::uint8_t* GetMovieColorTable(CinMovie movie, std::int16_t* owner);

}  // namespace cincore
