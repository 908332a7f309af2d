#include "audio/mixer/prepared_buffers.h"

#include <new>

#include "common/handle_registry.h"
#include "common/tag.h"
#include "os/os_core.h"

namespace vorlak::audio::mixer {
namespace {

struct PreparedBuffer;
// A prepared header's lpNext holds its buffer's key here ("PH"), never the
// buffer's address: a header unprepared, or copied before, names no buffer
// after a new one took its slot or its memory.
using PreparedRegistry = HandleRegistry<WAVEHDR, PreparedBuffer, 0x5048>;

struct PreparedBuffer {
  MixBuffer buffer;
  PreparedRegistry::Registration registration;
};

// Never destroyed: a program may exit with headers still prepared, which the
// output threads may still look up, and their buffers stay reachable here.
PreparedRegistry& Prepared() {
  static PreparedRegistry* buffers = new PreparedRegistry;
  return *buffers;
}

void LockPages(WAVEHDR& header, bool lock) {
  const auto apply = lock ? osLockPages : osUnlockPages;
  apply(&header, sizeof header);
  if (header.lpData != nullptr && header.dwBufferLength != 0) apply(header.lpData, header.dwBufferLength);
}

MMRESULT FindPrepared(WAVEHDR* header, UINT size, PreparedBuffer** prepared) {
  if (header == nullptr || size != sizeof(WAVEHDR) || header->reserved != PreparedHeaderTag())
    return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  PreparedBuffer* found = Prepared().Find(header->lpNext);
  if (found == nullptr || found->buffer.header != header) return MMSYSERR_INVALPARAM;
  *prepared = found;
  return MMSYSERR_NOERROR;
}

}  // namespace

DWORD_PTR PreparedHeaderTag() { return MakeTag("WMIX"); }

MMRESULT FindPreparedBuffer(WAVEHDR* header, UINT size, MixBuffer** buffer) {
  PreparedBuffer* prepared = nullptr;
  const MMRESULT found = FindPrepared(header, size, &prepared);
  if (found == MMSYSERR_NOERROR) *buffer = &prepared->buffer;
  return found;
}

MMRESULT PrepareBuffer(WAVEHDR* header, UINT size) {
  if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) != 0) return MMSYSERR_ERROR;
  auto* prepared = new (std::nothrow) PreparedBuffer;
  if (prepared == nullptr) return MMSYSERR_NOMEM;
  WAVEHDR* const key = prepared->registration.Register(Prepared(), *prepared);
  if (key == nullptr) {
    delete prepared;
    return MMSYSERR_NOMEM;
  }
  prepared->buffer.header = header;
  prepared->buffer.data = reinterpret_cast<const std::uint8_t*>(header->lpData);
  LockPages(*header, true);
  header->reserved = PreparedHeaderTag();
  header->lpNext = key;
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT UnprepareBuffer(WAVEHDR* header, UINT size) {
  PreparedBuffer* prepared = nullptr;
  const MMRESULT found = FindPrepared(header, size, &prepared);
  if (found != MMSYSERR_NOERROR) return found;
  if ((header->dwFlags & WHDR_INQUEUE) != 0 || prepared->buffer.queued) return WAVERR_STILLPLAYING;
  LockPages(*header, false);
  delete prepared;
  header->lpNext = nullptr;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

}  // namespace vorlak::audio::mixer
