// Inside the resource manager: asynchronous load requests, each archive's
// queue of them in file order, and how a request ends.
//
// A request is linked (in its archive's queue and counted in the resource's
// status and the manager's totals) from queuing until it ends. Ending it
// releases its buffer and queues the client's notice; the record itself is
// freed once no serving call is working on it. A request cancelled while a
// serving call is reading into its buffer (a read handed to a worker) is
// unlinked at once and left for that call to end when its read returns.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "common/handle_registry.h"
#include "res/res_state.h"

namespace vorlak::res {

// A request's handle is its key here ("RQ"), never its address.
using RequestRegistry = HandleRegistry<ResRequest, LoadRequest, 0x5251>;

struct LoadRequest {
  ResRef ref = 0;
  bool threadServiced = false;  // counted among the reader thread's requests
  MemHandle buffer = 0;         // the data being read, locked while the request lives
  std::uint8_t* data = nullptr;
  std::uint32_t length = 0;
  std::uint32_t done = 0;
  std::uint32_t fileOffset = 0;  // where the resource's data lies: the queue's order
  bool linked = false;
  bool ended = false;
  bool cancelWanted = false;  // cancelled while being served
  std::uint16_t inService = 0;
  ResLoadProc client = nullptr;
  std::uintptr_t clientData = 0;
  std::list<LoadRequest*>::iterator place;
  RequestRegistry::Registration registration;
};

enum class Outcome { kLoaded, kFailed, kCancelled };

// The live request behind a handle, or null: a stale or foreign handle is
// not read.
LoadRequest* CheckRequest(ResRequest* handle);

// Queues a load of the whole resource (not loaded, not empty).
ResErr QueueLoad(const ResolvedRef& resource, ResLoadProc client, std::uintptr_t clientData, LoadRequest** queued);

// Ends the request with the outcome (once; later calls do nothing): the
// buffer becomes the resource's data or is freed, the client's notice is
// queued, and the record is freed unless a serving call is working on it.
void EndRequest(LoadRequest& request, Outcome outcome);
// Ends it as cancelled, or, while a read into its buffer is in progress,
// unlinks it and leaves the end to the serving call.
void CancelRequest(LoadRequest& request);
// Frees an ended request once no serving call works on it.
void RetireIfDone(LoadRequest& request);

// The resource's queued requests.
std::vector<LoadRequest*> RequestsFor(const ArchiveMap& map, std::uint16_t fileIndex);
// After resLoad: the resource's requests end as loaded (those being read
// end so when their read returns).
void CompleteRequestsFor(ArchiveMap& map, std::uint16_t fileIndex);
// Before the resource's data goes or its entry is freed, and before the
// archive closes.
void CancelRequestsFor(ArchiveMap& map, std::uint16_t fileIndex);
void CancelRequestsOf(ArchiveMap& map);
// After resWrite changed the resource's data (its place and size too,
// perhaps): its requests start again, so none hands over a mix of old and
// new bytes.
void RestartRequestsFor(ArchiveMap& map, std::uint16_t fileIndex);

// Calls the client callbacks queued so far, in order. An exception from a
// callback is caught and dropped.
void DeliverNotices();

// The reader thread for requests on archives it serves: made when the
// first such request is queued; it ends itself when none are left, or is
// ended by whoever unlinks the last while it waits for its next turn.
OsErr StartReader();
void StopReaderIfIdle();

}  // namespace vorlak::res
