// Asynchronous loads: queuing, serving on the calling thread, cancelling.
#include "os/os.h"
#include "res/request_service.h"

using namespace vorlak::res;

namespace {

// The notice is queued only when there is a callback, but DeliverNotices runs either way, so any
// notices already queued go out as well.
void TellNow(ResLoadProc callback, int kind, ResRef ref, std::uintptr_t data) {
  if (callback != nullptr) State().notices.push_back({callback, kind, ref, data});
  DeliverNotices();
}

// Serves archives of both kinds on this thread, with no time limit and no lock timeout. It stops
// early when no archive has requests or a serve call serves nothing, so the count it returns may
// be above zero.
std::uint32_t ServeToCompletion() {
  ResState& state = State();
  while (state.requestsPending > 0) {
    ArchiveMap* map = ArchiveToServe(true, true);
    if (map == nullptr || !ServeArchiveOnce(*map, ServeLimit{}, -1)) break;
  }
  return state.requestsPending;
}

// Archives the reader thread does not serve get what the budget allows.
void ServeWithin(std::int32_t budgetMs) {
  ResState& state = State();
  const std::uint32_t start = osGetTime();
  // Requests the reader thread serves are left to it, so the loop stops once only those remain.
  while (state.requestsPending > state.threadServicedPending) {
    const std::uint32_t elapsed = osGetTime() - start;
    // Unsigned subtraction keeps elapsed correct across a clock wrap.
    if (elapsed >= static_cast<std::uint32_t>(budgetMs)) break;
    ArchiveMap* map = ArchiveToServe(false, true);
    // The unspent budget bounds the lock wait: with a budget of 10 and 3 elapsed, the wait is at
    // most 7 ms.
    const auto left = static_cast<std::int32_t>(static_cast<std::uint32_t>(budgetMs) - elapsed);
    if (map == nullptr || !ServeArchiveOnce(*map, ServeLimit{budgetMs, start, false}, left)) break;
  }
}

}  // namespace

ResRequest* resLoadAsync(ResRef ref, ResLoadProc callback, std::uintptr_t clientData) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) {
    SetError(kResErrBadRef);
    return nullptr;
  }
  if (r.Status().loaded) {
    SetError(0);
    TellNow(callback, kResLoadDone, ref, clientData);
    return nullptr;
  }
  if (r.Entry().size == 0) {
    const bool loaded = resLoad(ref, 0) != 0;
    // The error is read before TellNow, since the callback may call the manager again.
    const ResErr error = resGetError();
    TellNow(callback, loaded ? kResLoadDone : kResLoadFailed, ref, clientData);
    SetError(error);
    return nullptr;
  }
  LoadRequest* request = nullptr;
  ResErr error = QueueLoad(r, callback, clientData, &request);
  // Only thread-serviced archives need the reader started.
  if (error == 0 && request->threadServiced) {
    if ((error = StartReader()) != 0) {
      // The client hears of it once, as a failure.
      EndRequest(*request, Outcome::kFailed);
      DeliverNotices();
      SetError(error);
      return nullptr;
    }
  }
  if (error != 0) {
    TellNow(callback, kResLoadFailed, ref, clientData);
    SetError(error);
    return nullptr;
  }
  SetError(0);
  return request->registration.handle();
}

std::uint32_t resServiceRequests(std::int32_t budgetMs) {
  ResState& state = State();
  // A zero budget only reports the pending count.
  if (budgetMs == 0 || state.requestsPending == 0) return state.requestsPending;
  if (budgetMs < 0) {
    ServeToCompletion();
  } else {
    ServeWithin(budgetMs);
    // Gives the reader thread its one turn.
    if (state.reader != nullptr) osSwitchToThread(state.reader);
  }
  DeliverNotices();
  return state.requestsPending;
}

ResErr resCancelRequests(ResRef ref) {
  ResolvedRef r{};
  if (!Resolve(ref, r)) return SetError(kResErrBadRef);
  for (LoadRequest* request : RequestsFor(*r.map, r.fileIndex)) CancelRequest(*request);
  DeliverNotices();
  return SetError(0);
}

ResErr resCancelRequest(ResRequest* request) {
  LoadRequest* checked = CheckRequest(request);
  // An ended request is unlinked, so finished or cancelled handles are refused here.
  if (checked == nullptr || !checked->linked) return SetError(kResErrBadRef);
  CancelRequest(*checked);
  DeliverNotices();
  return SetError(0);
}
