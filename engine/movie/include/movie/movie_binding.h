// The program's binding to the movie library: it loads CINCORE and CINREG by
// name, at the engine's movie layer's start or at the first call that needs
// them, and passes every call to a library's one entry. A load is tried
// once: after a failed load (or a release) every call answers
// CIN_CORE_UNBOUND until LoadMovieLibraries runs again. The program calls it
// from its main thread only.
#pragma once

#include <cstdint>

#include "cincore/core_calls.h"

// Results of LoadMovieLibraries.
inline constexpr std::int32_t kMovieLibrariesLoaded = 0;
inline constexpr std::int32_t kMovieLibraryMissing = 1;  // a library could not be loaded
inline constexpr std::int32_t kMovieLibraryRefused = 2;  // no entry, or the registry refused to start

// Loads (or counts another use of) both libraries; at the first use of the
// core it enters the movie library. `version`, when given, receives
// GetCoreLibraryVersion().
std::int32_t LoadMovieLibraries(std::uint16_t* version);
// The loaded core library's product version a.b.c.d as
// ((16 a + 10 b + c) << 8) + d; 0 when it cannot be read.
std::uint16_t GetCoreLibraryVersion();
// One use less of each: at the last, the registry stops and is freed, and
// the core's use ends (the core file itself stays mapped on systems that are
// not Windows NT).
void ReleaseMovieLibraries();

// Calls through the binding: a core selector, a registry call (interface
// code and selector), a movie controller call.
std::int32_t MovieCoreCall(std::int16_t selector, void* args);
std::int32_t MovieRegistryCall(std::uint16_t interfaceCode, std::int16_t selector, void* args);
std::int32_t MovieControllerCall(std::int16_t selector, void* args);
