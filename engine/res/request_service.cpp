#include "res/request_service.h"

#include <algorithm>
#include <optional>

#include "os/os.h"

using namespace vorlak::res;

namespace {

// Makes the buffer the data is read into. Ends the request when there is
// nothing to read (the resource was loaded meanwhile) or no memory.
std::optional<Outcome> Begin(LoadRequest& request) {
  ResolvedRef r{};
  if (!Resolve(request.ref, r)) {
    SetError(kResErrBadRef);
    return Outcome::kFailed;
  }
  if (r.Status().loaded) return Outcome::kLoaded;
  request.buffer = memAllocHandle(request.length);
  if (request.buffer == 0) {
    SetError(memGetError());
    return Outcome::kFailed;
  }
  request.data = static_cast<std::uint8_t*>(memLock(request.buffer));
  if (request.data == nullptr) {
    SetError(memGetError());
    return Outcome::kFailed;
  }
  return std::nullopt;
}

// Reads chunks into the request's buffer within the limit, and ends it when
// it is complete, fails or was cancelled meanwhile. True when it ended; the
// record may be gone then.
bool ServeRequest(LoadRequest& request, const ServeLimit& limit) {
  if (request.ended) return true;
  ++request.inService;
  std::optional<Outcome> outcome;
  if (request.buffer == 0) outcome = Begin(request);
  while (!outcome && !request.cancelWanted && request.done < request.length) {
    std::uint32_t chunk = request.length - request.done;
    if (limit.budgetMs >= 0) {
      const std::uint32_t elapsed = osGetTime() - limit.startMs;
      if (elapsed >= static_cast<std::uint32_t>(limit.budgetMs)) break;
      chunk = std::min(chunk, ChunkBytes(static_cast<std::uint32_t>(limit.budgetMs) - elapsed));
    }
    if (limit.oneChunk) chunk = std::min(chunk, ChunkBytes(kThreadSliceMs));
    std::uint32_t got = chunk;
    const ResErr error = resRead(request.ref, request.data + request.done, &got, request.done);
    if (request.cancelWanted) break;
    if (error != 0 || got != chunk) {
      SetError(error != 0 ? error : kResErrPastEnd);
      outcome = Outcome::kFailed;
      break;
    }
    request.done += got;
    if (limit.oneChunk) break;
  }
  --request.inService;
  if (request.cancelWanted) outcome = Outcome::kCancelled;
  else if (!outcome && request.done == request.length) outcome = Outcome::kLoaded;
  if (!outcome) return false;
  EndRequest(request, *outcome);
  return true;
}

// The request whose next byte lies first at or after the file's position,
// else the one nearest the file's start: the head sweeps one way and comes
// back round, like a lift.
LoadRequest* NearestRequest(const ArchiveMap& map) {
  const std::int32_t at = fileSetPosition(map.file, 0, kFileOriginCurrent);
  const std::uint32_t position = at < 0 ? 0 : static_cast<std::uint32_t>(at);
  LoadRequest* ahead = nullptr;
  LoadRequest* first = nullptr;
  const auto next = [](const LoadRequest* r) { return std::uint64_t{r->fileOffset} + r->done; };
  for (LoadRequest* request : map.requests) {
    if (request->ended) continue;
    if (first == nullptr || next(request) < next(first)) first = request;
    if (next(request) >= position && (ahead == nullptr || next(request) < next(ahead))) ahead = request;
  }
  return ahead != nullptr ? ahead : first;
}

// The archives take turns, one request each.
void AdvanceCursor(ResArchive from) {
  const auto& chain = State().chain;
  auto it = std::find_if(chain.begin(), chain.end(), [&](const auto& map) { return map->handle == from; });
  if (it != chain.end()) ++it;
  if (it == chain.end()) it = chain.begin();
  State().requestCursor = it != chain.end() ? (*it)->handle : 0;
}

}  // namespace

namespace vorlak::res {

std::uint32_t ChunkBytes(std::uint32_t remainingMs) {
  constexpr std::uint32_t kBytesPerMs = 100;
  constexpr std::uint32_t kLongestMs = 10'000'000;  // keeps the product in range
  return (std::min(remainingMs, kLongestMs) * kBytesPerMs + kSectorBytes) & ~(kSectorBytes - 1);
}

ArchiveMap* ArchiveToServe(bool threadServiced, bool others) {
  ResState& state = State();
  auto& chain = state.chain;
  auto start = std::find_if(chain.begin(), chain.end(), [&](const auto& map) { return map->handle == state.requestCursor; });
  if (start == chain.end()) start = chain.begin();
  auto it = start;
  for (std::size_t left = chain.size(); left > 0; --left) {
    ArchiveMap& map = **it;
    if (!map.requests.empty() && (map.threadServiced ? threadServiced : others)) {
      state.requestCursor = map.handle;
      return &map;
    }
    if (++it == chain.end()) it = chain.begin();
  }
  return nullptr;
}

bool ServeArchiveOnce(ArchiveMap& map, const ServeLimit& limit, std::int32_t lockTimeoutMs) {
  const ResArchive handle = map.handle;
  FileHandle* const file = map.file;
  FileLockHold lock(file, lockTimeoutMs);
  if (lock.error() != 0) return false;
  // Waiting for the lock let other threads run: the archive may be gone.
  ArchiveMap* still = FindArchive(handle);
  if (still == nullptr || still->file != file) return false;
  LoadRequest* request = NearestRequest(*still);
  if (request == nullptr) return false;
  if (ServeRequest(*request, limit)) AdvanceCursor(handle);
  return true;
}

}  // namespace vorlak::res
