// The engine's movie layer: the manager the game's movie code goes through.
// Its start loads the movie library and the registry through the binding,
// checks the library's version and makes the calling thread a client; its
// stop undoes that. A movie (MOVI) is opened from a tMOV resource or a file,
// attached to a window with a movie controller, and started, stopped,
// moved, looped and hidden there; what the controller does reaches the
// client through one event callback.
//
// Every library and controller call is made under the movie lock (a
// recursive cooperative mutex), so the layer may be used from the engine's
// cooperative threads; every call sets the last error.
#pragma once

#include <cstdint>

#include "file/file.h"
#include "res/res.h"
#include "win/user.h"

using MovieErr = std::uint16_t;

inline constexpr MovieErr kMovieErrNoMemory = 2;
inline constexpr MovieErr kMovieErrNotMovie = 11000;        // the library found no movie in the data
inline constexpr MovieErr kMovieErrOutside = 11001;         // a time or selection beyond the duration (clipped)
inline constexpr MovieErr kMovieErrBadMovie = 11002;        // the library refused the movie
inline constexpr MovieErr kMovieErrLibraryFailed = 11004;   // refused to start, no client, movie, controller or restart
inline constexpr MovieErr kMovieErrLibraryMissing = 11005;  // not found, or too old
inline constexpr MovieErr kMovieErrNotWindow = 11050;
inline constexpr MovieErr kMovieErrNotMovi = 11051;
inline constexpr MovieErr kMovieErrZeroRate = 11052;
inline constexpr MovieErr kMovieErrDisabled = 11053;
inline constexpr MovieErr kMovieErrNotAttached = 11054;
inline constexpr MovieErr kMovieErrPlaying = 11055;
inline constexpr MovieErr kMovieErrAttached = 11056;

// Options given at open.
inline constexpr std::uint16_t kMovieShowBar = 1;       // the controller bar is shown
inline constexpr std::uint16_t kMovieGrowBox = 2;       // the movie has a grow box
inline constexpr std::uint16_t kMovieKeepVolume = 4;    // with the bar: its volume button stays
inline constexpr std::uint16_t kMovieKeepSteps = 8;     // with the bar: its step buttons stay

// Events handed to the callback.
inline constexpr std::int16_t kMovieEventResized = 1;
inline constexpr std::int16_t kMovieEventEnded = 2;
inline constexpr std::int16_t kMovieEventTimeSet = 3;
inline constexpr std::int16_t kMovieEventStarted = 4;
inline constexpr std::int16_t kMovieEventStopped = 5;

// Status bits (movieGetStatus).
inline constexpr std::int32_t kMovieStatusAttached = 0x1;
inline constexpr std::int32_t kMovieStatusPlaying = 0x2;
inline constexpr std::int32_t kMovieStatusSelection = 0x20;
inline constexpr std::int32_t kMovieStatusLoop = 0x4000;
inline constexpr std::int32_t kMovieStatusPalindrome = 0x8000;

// movieSetLoop's flag word.
inline constexpr std::uint16_t kMovieLoop = 0x4000;
inline constexpr std::uint16_t kMoviePalindrome = 0x8000;

struct Movi;
using MovieCallback = void (*)(Movi* movie, std::int16_t* event, std::uintptr_t userValue);

struct MovieRect {
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::int16_t right = 0;
  std::int16_t bottom = 0;
};

// Starts the layer. `version`, when given, receives the library's version
// word (0 when the library could not be loaded). Answers 0 or the error,
// which movieGetError answers too.
MovieErr movieInit(std::uint16_t* version);
// Stops the layer: the client record and the libraries' use end. Nothing
// happens when the layer is not started.
void movieTerm();
MovieErr movieGetError();
// Whether the layer is started.
bool movieIsInitialized();
// Whether a library of this version word serves the layer: 2.x from build 3.
bool movieVersionUsable(std::uint16_t version);

Movi* movieOpenResource(ResRef ref, std::uint16_t options);
Movi* movieOpenFile(const FileSpec& spec, std::uint16_t options);
// kMovieErrAttached while attached.
MovieErr movieDispose(Movi* movie);

// An empty rectangle takes the movie's natural size (hidden until shown).
MovieErr movieAttach(Movi* movie, HWND window, const MovieRect& rect, MovieCallback callback,
                     std::uintptr_t userValue);
// The controller stays for a later attach.
MovieErr movieDetach(Movi* movie);

MovieErr movieSetVisible(Movi* movie, int visible);
MovieErr movieStart(Movi* movie, int preroll);
MovieErr movieStop(Movi* movie);
MovieErr movieSetRate(Movi* movie, std::int32_t rate);
MovieErr movieSetTime(Movi* movie, std::uint32_t ms);
MovieErr movieSetLoop(Movi* movie, std::uint16_t flags);
// The high byte is the movie's volume (0 to 255).
MovieErr movieSetVolume(Movi* movie, std::uint16_t volume);
MovieErr movieSetSelection(Movi* movie, std::uint32_t startMs, std::uint32_t durationMs);
MovieErr movieSetBounds(Movi* movie, const MovieRect& rect);
MovieErr movieSetPaletteSync(Movi* movie, int on);
// The movie's time slice.
MovieErr movieTask(Movi* movie);

std::int32_t movieGetTime(Movi* movie);      // ms; -1 for a bad MOVI
std::int32_t movieGetDuration(Movi* movie);  // ms; -1
std::int32_t movieGetRate(Movi* movie);      // 16.16; 0 for a bad MOVI
std::int32_t movieGetStatus(Movi* movie);    // status bits; -1
MovieErr movieGetBounds(Movi* movie, MovieRect* rect);
// The natural size at (0, 0).
MovieErr movieGetNaturalBounds(Movi* movie, MovieRect* rect);

// Disabling stops every playing movie (they stay marked playing); enabling
// restarts them.
MovieErr movieEnable(int enable);
