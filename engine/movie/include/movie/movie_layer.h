// The engine's movie layer: the manager the game's movie code goes through.
// Its start loads the movie library and the registry through the binding,
// checks the library's version and makes the calling thread a client; its
// stop undoes that. (Opening, attaching and playing movies come with the
// movie objects.)
#pragma once

#include <cstdint>

using MovieErr = std::uint16_t;

inline constexpr MovieErr kMovieErrLibraryFailed = 11004;   // refused to start, or no client record
inline constexpr MovieErr kMovieErrLibraryMissing = 11005;  // not found, or too old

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
