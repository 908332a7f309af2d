#include "movie/movie_layer.h"

#include "config/config.h"
#include "movie/movie_binding.h"
#include "os/os_core.h"
#include "os/threads/os_threads.h"

namespace {

struct MovieLayer {
  MovieErr lastError = 0;
  bool initialized = false;
  bool enabled = false;
  bool paletteSync = true;
  bool audioProxy = false;
  OsMutex* lock = nullptr;
};

MovieLayer& Layer() {
  static MovieLayer layer;
  return layer;
}

bool ReadFlag(const char* key, bool defaultValue) {
  std::uint16_t value = defaultValue ? 1 : 0;  // kept when the key is missing or not a boolean
  configGetBool(nullptr, "Movie", key, &value);
  return value != 0;
}

MovieErr Fail(MovieErr error) {
  Layer().lastError = error;
  return error;
}

}  // namespace

MovieErr movieInit(std::uint16_t* version) {
  MovieLayer& layer = Layer();
  if (layer.initialized) movieTerm();
  layer = MovieLayer{};
  layer.paletteSync = ReadFlag("fEnablePaletteSync", true);
  layer.audioProxy = ReadFlag("fEnableAudioProxy", false);

  std::uint16_t found = 0;
  const std::int32_t loaded = LoadMovieLibraries(&found);
  if (version != nullptr) *version = loaded == kMovieLibraryMissing ? 0 : found;
  if (loaded == kMovieLibraryMissing) return Fail(kMovieErrLibraryMissing);
  if (loaded != kMovieLibrariesLoaded) return Fail(kMovieErrLibraryFailed);
  if (!movieVersionUsable(found)) {
    ReleaseMovieLibraries();
    return Fail(kMovieErrLibraryMissing);
  }
  if (MovieCoreCall(kCoreRegisterClient, nullptr) != 0) {
    ReleaseMovieLibraries();
    return Fail(kMovieErrLibraryFailed);
  }
  layer.lock = osCreateMutex(1);
  if (layer.lock == nullptr) {
    const OsErr error = osGetError();
    MovieCoreCall(kCoreUnregisterClient, nullptr);
    ReleaseMovieLibraries();
    return Fail(static_cast<MovieErr>(error));
  }
  // The sound of movies stays on the library's own output: routing it
  // through the engine's mixer is not built.
  layer.enabled = true;
  layer.initialized = true;
  return 0;
}

void movieTerm() {
  MovieLayer& layer = Layer();
  if (!layer.initialized) return;
  osDeleteObject(layer.lock);
  layer.lock = nullptr;
  MovieCoreCall(kCoreUnregisterClient, nullptr);
  ReleaseMovieLibraries();
  layer.initialized = false;
  layer.enabled = false;
}

// Versions are ((16 a + 10 b + c) << 8) + d for a.b.c.d: bits 12-15 hold the
// major version, the low byte the build.
bool movieVersionUsable(std::uint16_t version) {
  const unsigned major = version >> 12;
  return major > 2 || (major == 2 && (version & 0xFF) >= 3);
}

MovieErr movieGetError() { return Layer().lastError; }

bool movieIsInitialized() { return Layer().initialized; }
