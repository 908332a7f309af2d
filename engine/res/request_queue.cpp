// Queuing asynchronous loads, ending them, and telling their clients.
#include "res/request_queue.h"

#include <algorithm>
#include <new>

using namespace vorlak::res;

namespace {

RequestRegistry& Requests() {
  static RequestRegistry requests;
  return requests;
}

// Queue order: by where the data lies; requests for the same resource keep
// the order they came in.
void Insert(ArchiveMap& map, LoadRequest& request) {
  auto at = map.requests.end();
  while (at != map.requests.begin() && (*std::prev(at))->fileOffset > request.fileOffset) --at;
  request.place = map.requests.insert(at, &request);
}

void Unlink(LoadRequest& request) {
  if (!request.linked) return;
  request.linked = false;
  ResState& state = State();
  --state.requestsPending;
  if (request.threadServiced) --state.threadServicedPending;
  if (ArchiveMap* map = FindArchive(static_cast<ResArchive>(request.ref & 0xFFFF))) {
    map->requests.erase(request.place);
    ResolvedRef r{};
    if (Resolve(request.ref, r) && r.Status().pending > 0) --r.Status().pending;
  }
  StopReaderIfIdle();
}

void Notify(const LoadRequest& request, int kind) {
  if (request.client != nullptr) State().notices.push_back({request.client, kind, request.ref, request.clientData});
}

void FreeBuffer(LoadRequest& request) {
  if (request.buffer == 0) return;
  memUnlock(request.buffer);
  memFreeHandle(request.buffer);
  request.buffer = 0;
  request.data = nullptr;
}

// The read data becomes the resource's: a purged handle the resource still
// owns takes the new block, so that its holders keep the handle number.
ResErr Adopt(LoadRequest& request) {
  ResolvedRef r{};
  if (!Resolve(request.ref, r)) return kResErrBadRef;
  ResourceStatus& status = r.Status();
  // Loaded meanwhile by resLoad: that copy stands.
  if (status.loaded) {
    FreeBuffer(request);
    return 0;
  }
  const bool purgeable = (r.Entry().flags & kEntryPurgeable) != 0;
  memUnlock(request.buffer);
  if (status.ownsData) {
    if (memSwapHandles(status.data, request.buffer) != 0) {
      const ResErr error = memGetError();
      memFreeHandle(request.buffer);
      request.buffer = 0;
      return error;
    }
    memFreeHandle(request.buffer);
    status.loaded = true;
    memSetPurgeable(status.data, purgeable ? 1 : 0);
  } else {
    AdoptData(*r.map, r.fileIndex, request.buffer, purgeable);
  }
  request.buffer = 0;
  request.data = nullptr;
  return 0;
}

void Destroy(LoadRequest& request) { delete &request; }

}  // namespace

namespace vorlak::res {

LoadRequest* CheckRequest(ResRequest* handle) { return Requests().Find(handle); }

ResErr QueueLoad(const ResolvedRef& resource, ResLoadProc client, std::uintptr_t clientData, LoadRequest** queued) {
  *queued = nullptr;
  ResourceStatus& status = resource.Status();
  if (status.pending == kResMaxPendingPerResource) return kResErrInUse;
  auto* request = new (std::nothrow) LoadRequest;
  if (request == nullptr) return kResErrNoMemory;
  request->ref = ResRefOf(resource.map->handle, resource.fileIndex);
  request->threadServiced = resource.map->threadServiced;
  request->length = resource.Entry().size;
  request->fileOffset = resource.Entry().offset;
  request->client = client;
  request->clientData = clientData;
  request->linked = true;
  if (request->registration.Register(Requests(), *request) == nullptr) {
    delete request;
    return kResErrNoMemory;
  }
  Insert(*resource.map, *request);
  ++status.pending;
  ResState& state = State();
  ++state.requestsPending;
  if (request->threadServiced) ++state.threadServicedPending;
  *queued = request;
  return 0;
}

void EndRequest(LoadRequest& request, Outcome outcome) {
  if (request.ended) return;
  request.ended = true;
  // A request cancelled from outside, or whose resource went away, cannot
  // hand its data over.
  if (outcome == Outcome::kLoaded && !request.linked) outcome = Outcome::kCancelled;
  if (outcome == Outcome::kLoaded) {
    if (const ResErr error = Adopt(request)) {
      SetError(error);
      outcome = Outcome::kFailed;
    }
  }
  FreeBuffer(request);
  Notify(request, outcome == Outcome::kLoaded ? kResLoadDone
                  : outcome == Outcome::kFailed ? kResLoadFailed
                                                : kResLoadCancelled);
  RetireIfDone(request);
}

void CancelRequest(LoadRequest& request) {
  if (request.ended) return;
  if (request.inService > 0) {
    // Its buffer is being read into: the serving call ends it when the read
    // returns. The queue and counts let go of it now.
    request.cancelWanted = true;
    Unlink(request);
    return;
  }
  EndRequest(request, Outcome::kCancelled);
}

void RetireIfDone(LoadRequest& request) {
  if (!request.ended || request.inService > 0) return;
  Unlink(request);
  Destroy(request);
}

std::vector<LoadRequest*> RequestsFor(const ArchiveMap& map, std::uint16_t fileIndex) {
  std::vector<LoadRequest*> found;
  if (map.status[fileIndex - 1u].pending == 0) return found;
  const ResRef ref = ResRefOf(map.handle, fileIndex);
  for (LoadRequest* request : map.requests)
    if (request->ref == ref) found.push_back(request);
  return found;
}

void CompleteRequestsFor(ArchiveMap& map, std::uint16_t fileIndex) {
  for (LoadRequest* request : RequestsFor(map, fileIndex))
    if (request->inService == 0) EndRequest(*request, Outcome::kLoaded);
}

void CancelRequestsFor(ArchiveMap& map, std::uint16_t fileIndex) {
  for (LoadRequest* request : RequestsFor(map, fileIndex)) CancelRequest(*request);
}

void RestartRequestsFor(ArchiveMap& map, std::uint16_t fileIndex) {
  const FileEntry& entry = map.Entry(fileIndex);
  for (LoadRequest* request : RequestsFor(map, fileIndex)) {
    // Serving holds the file, as the writer does, so none should be part
    // way through a read here; one that were could not be started again.
    if (request->inService > 0) {
      CancelRequest(*request);
      continue;
    }
    FreeBuffer(*request);
    request->done = 0;
    request->length = entry.size;
    request->fileOffset = entry.offset;
    map.requests.erase(request->place);
    Insert(map, *request);
  }
}

void CancelRequestsOf(ArchiveMap& map) {
  const std::vector<LoadRequest*> all(map.requests.begin(), map.requests.end());
  for (LoadRequest* request : all) CancelRequest(*request);
}

void DeliverNotices() {
  // What the clients' own calls leave as the last error is not what the
  // call that told them reports.
  const ResErr error = State().lastError;
  std::deque<ResState::Notice>& notices = State().notices;
  while (!notices.empty()) {
    ResState::Notice notice = notices.front();
    notices.pop_front();
    try {
      notice.callback(notice.kind, notice.ref, &notice.data);
    } catch (...) {
      // The client's failure is its own; the manager's state is whole.
    }
  }
  State().lastError = error;
}

}  // namespace vorlak::res
