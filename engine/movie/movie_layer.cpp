/*
 * Runs the engine's movie layer over the bound libraries, with all of its state in one static
 * record. movieInit loads the libraries, checks their version, registers as a core client, creates
 * the layer's lock and may install the audio proxy, undoing earlier steps on each failure.
 * movieTerm undoes the same steps in reverse. movieEnable pauses or resumes every playing movie
 * across all windows while holding the lock. Each result handed out passes through Answer, so
 * movieGetError reports the last one.
 */
#include "movie/movie_layer.h"

#include "config/config.h"
#include "movie/movie_binding.h"
#include "movie_state.h"
#include "os/os_core.h"
#include "os/threads/os_lock_holds.h"
#include "os/threads/os_threads.h"

namespace vorlak::movie {

LayerState& Layer() {
  static LayerState layer;
  return layer;
}

MovieErr Answer(MovieErr error) {
  Layer().lastError = error;
  return error;
}

bool IsMovi(const Movi* movie) { return movie != nullptr && movie->tag == kMoviTag; }

// Before init or after term there is no lock, and nothing is held. held_ is true only when the
// wait returned 0, and the destructor releases only then and only while the lock still exists.
MovieLock::MovieLock() {
  if (OsMutex* lock = Layer().lock) held_ = osWaitForObject(lock, -1) == 0;
}

MovieLock::~MovieLock() {
  if (held_ && Layer().lock != nullptr) osReleaseMutex(Layer().lock);
}

std::int32_t Core(std::int16_t selector, void* args) { return MovieCoreCall(selector, args); }

std::int32_t Controller(std::int16_t selector, void* args) { return MovieControllerCall(selector, args); }

// The controller, action and parameter are packed into one record for the registry's controller
// interface.
std::int32_t Action(const Movi* movie, int action, std::uintptr_t parameter) {
  CinMCActionArgs args{movie->controller, action, parameter};
  return Controller(kMCPerformAction, &args);
}

CinTimeRecord TimeOf(const Movi* movie, std::uint32_t units) {
  return CinTimeRecord{units, 0, static_cast<std::int32_t>(movie->timeScale), 0};
}

// Whole-number conversions, rounded: a time given in ms comes back as it
// went in, and a range that ends at the movie's end ends exactly there.
std::uint32_t MsToUnits(const Movi* movie, std::uint32_t ms) {
  // 64-bit math keeps ms times scale from overflowing. With a time scale of 600, 1500 ms gives
  // (900000 + 500) / 1000 = 900 units, and UnitsToMs gives 900 back as (900000 + 300) / 600 =
  // 1500.
  return static_cast<std::uint32_t>((std::uint64_t{ms} * movie->timeScale + 500) / 1000);
}

std::uint32_t UnitsToMs(const Movi* movie, std::uint32_t units) {
  // A zero scale answers 0 instead of dividing by zero.
  if (movie->timeScale == 0) return 0;
  return static_cast<std::uint32_t>((std::uint64_t{units} * 1000 + movie->timeScale / 2) / movie->timeScale);
}

}  // namespace vorlak::movie

namespace {

using namespace vorlak::movie;

bool ReadFlag(const char* key, bool defaultValue) {
  // Reads from the "Movie" section.
  std::uint16_t value = defaultValue ? 1 : 0;  // kept when the key is missing or not a boolean
  configGetBool(nullptr, "Movie", key, &value);
  return value != 0;
}

// Every attached movie of every window, in list order.
template <typename Visit>
void ForEachMovie(Visit visit) {
  for (WindowRecord* record = Layer().windows; record != nullptr; record = record->next) {
    for (Movi* movie = record->firstMovie; movie != nullptr; movie = movie->next) visit(movie);
  }
}

// Stops every playing movie without clearing its playing mark.
void HoldPlayingMovies() {
  // Play at rate 0 stops a movie. The playing mark is kept so that movieEnable can restart it at
  // its own rate.
  ForEachMovie([](Movi* movie) {
    if (movie->playing == 0) return;
    OwnActions own(movie);
    Action(movie, mcActionPlay, 0);
  });
}

}  // namespace

// Calling it again first stops the running layer, and the record is reset. The version is 0 only
// for a missing library. A library that loads but is too old is released and reported as missing.
// A failure to create the lock reports the OS error code as the layer's error.
MovieErr movieInit(std::uint16_t* version) {
  LayerState& layer = Layer();
  if (layer.initialized) movieTerm();
  layer = LayerState{};
  layer.paletteSync = ReadFlag("fEnablePaletteSync", true);
  layer.audioProxy = ReadFlag("fEnableAudioProxy", false);

  std::uint16_t found = 0;
  const std::int32_t loaded = LoadMovieLibraries(&found);
  if (version != nullptr) *version = loaded == kMovieLibraryMissing ? 0 : found;
  if (loaded == kMovieLibraryMissing) return Answer(kMovieErrLibraryMissing);
  if (loaded != kMovieLibrariesLoaded) return Answer(kMovieErrLibraryFailed);
  if (!movieVersionUsable(found)) {
    ReleaseMovieLibraries();
    return Answer(kMovieErrLibraryMissing);
  }
  if (MovieCoreCall(kCoreRegisterClient, nullptr) != 0) {
    ReleaseMovieLibraries();
    return Answer(kMovieErrLibraryFailed);
  }
  layer.lock = vorlak::threads::CreateRankedMutex(platform::LockRank::kEngineMovieLayer);
  if (layer.lock == nullptr) {
    const OsErr error = osGetError();
    MovieCoreCall(kCoreUnregisterClient, nullptr);
    ReleaseMovieLibraries();
    return Answer(static_cast<MovieErr>(error));
  }
  osSetObjectName(layer.lock, "MovieLock");
  layer.enabled = true;
  layer.initialized = true;
  // A library that cannot take the mixer's calls keeps its own output.
  if (layer.audioProxy) InstallAudioProxy();
  return Answer(0);
}

// A stopped layer returns at once. The lock pointer is cleared while the lock is held, so a
// MovieLock made later finds no lock instead of waiting on a deleted one. Unregistering and
// releasing then undo movieInit's steps.
void movieTerm() {
  LayerState& layer = Layer();
  if (!layer.initialized) return;
  if (layer.audioProxy) RemoveAudioProxy();
  {
    OsMutex* lock = layer.lock;
    osWaitForObject(lock, -1);
    layer.lock = nullptr;
    osReleaseMutex(lock);
    osDeleteObject(lock);
  }
  MovieCoreCall(kCoreUnregisterClient, nullptr);
  ReleaseMovieLibraries();
  layer.initialized = false;
  layer.enabled = false;
}

// Versions are ((16 a + 10 b + c) << 8) + d for a.b.c.d: bits 12-15 hold the
// major version, the low byte the build.
bool movieVersionUsable(std::uint16_t version) {
  // 0x2003 has major 2 and build 3, so it is usable. 0x2002 is not. 0x3000 passes on its major
  // version alone.
  const unsigned major = version >> 12;
  return major > 2 || (major == 2 && (version & 0xFF) >= 3);
}

MovieErr movieGetError() { return Layer().lastError; }

bool movieIsInitialized() { return Layer().initialized; }

// Disabling holds the playing movies. Enabling restarts each one at its rate. The first failure
// skips the rest, then holds every movie again, leaves the layer disabled and answers
// kMovieErrLibraryFailed.
MovieErr movieEnable(int enable) {
  LayerState& layer = Layer();
  MovieLock lock;
  if (enable == 0) {
    HoldPlayingMovies();
    layer.enabled = false;
    return Answer(0);
  }
  bool failed = false;
  ForEachMovie([&failed](Movi* movie) {
    if (failed || movie->playing == 0) return;
    OwnActions own(movie);
    if (Action(movie, mcActionPlay, static_cast<std::uint32_t>(movie->rate)) != 0) failed = true;
  });
  if (failed) {
    HoldPlayingMovies();
    layer.enabled = false;
    return Answer(kMovieErrLibraryFailed);
  }
  layer.enabled = true;
  return Answer(0);
}
