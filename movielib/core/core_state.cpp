// Everything the library keeps once per process lives in one record, made
// at the library's first need of it (its load, or the first use where its
// objects are linked into a test program) in storage of the library's own,
// and never destroyed: no work of the library runs when it leaves the
// process, since by then the layer it calls may be gone. The last use's end
// leaves the record holding nothing on the heap, so a library unloaded
// after it takes the record with it; a process that ends while the library
// is in use leaves the rest to the system.
#include <new>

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

alignas(CoreState) unsigned char gStorage[sizeof(CoreState)];

CoreState& State() {
  // Made by whichever thread comes first; a pointer has nothing to destroy.
  static CoreState* const state = new (gStorage) CoreState;
  return *state;
}

}  // namespace

ApiLock& TheApiLock() { return State().lock; }
LibraryState& Library() { return State().library; }
ClientTable& Clients() { return State().clients; }
SchedulerState& TheSchedulerState() { return State().scheduler; }
LiveMovies& TheLiveMovies() { return State().movies; }
LiveTracks& TheLiveTracks() { return State().tracks; }

void CreateCoreState() { State(); }

}  // namespace cincore
