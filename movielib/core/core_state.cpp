// Everything the library keeps once per process lives in one record, made
// when the library is loaded (or at its first use, where its objects are
// linked into a test program) and deleted when it leaves the process. Not a
// static object: statics are destroyed before the library's unload runs,
// and the unload still needs the lock and the client table.
#include <atomic>
#include <mutex>

#include "api_lock.h"
#include "client_records.h"
#include "library_state.h"
#include "movie/live_movies.h"
#include "movie/movie_record.h"
#include "movie/track_refs.h"
#include "time/scheduler_table.h"

namespace cincore {
namespace {

struct CoreState {
  ApiLock lock;
  LibraryState library;
  ClientTable clients;
  SchedulerState scheduler;
  LiveMovies movies;
  LiveTracks tracks;
};

std::atomic<CoreState*> gState{nullptr};

CoreState& State() {
  if (CoreState* state = gState.load(std::memory_order_acquire)) return *state;
  // Made by whichever thread comes first; made again if asked for after
  // the library let it go, never handed out once deleted.
  static std::mutex making;
  std::lock_guard lock(making);
  if (gState.load(std::memory_order_relaxed) == nullptr) gState.store(new CoreState, std::memory_order_release);
  return *gState.load(std::memory_order_relaxed);
}

}  // namespace

ApiLock& TheApiLock() { return State().lock; }
LibraryState& Library() { return State().library; }
ClientTable& Clients() { return State().clients; }
SchedulerState& TheSchedulerState() { return State().scheduler; }
LiveMovies& TheLiveMovies() { return State().movies; }
LiveTracks& TheLiveTracks() { return State().tracks; }

void CreateCoreState() { State(); }

void DeleteCoreState() { delete gState.exchange(nullptr); }

}  // namespace cincore
