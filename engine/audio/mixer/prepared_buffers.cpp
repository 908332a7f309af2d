#include "audio/mixer/prepared_buffers.h"

#include <new>

#include "common/live_set.h"
#include "common/tag.h"
#include "os/os_core.h"

namespace vorlak::audio::mixer {
namespace {

LiveSet& Prepared() {
  static LiveSet buffers;
  return buffers;
}

void LockPages(WAVEHDR& header, bool lock) {
  const auto apply = lock ? osLockPages : osUnlockPages;
  apply(&header, sizeof header);
  if (header.lpData != nullptr && header.dwBufferLength != 0) apply(header.lpData, header.dwBufferLength);
}

}  // namespace

DWORD_PTR PreparedHeaderTag() { return MakeTag("WMIX"); }

MMRESULT FindPreparedBuffer(WAVEHDR* header, UINT size, MixBuffer** buffer) {
  if (header == nullptr || size != sizeof(WAVEHDR) || header->reserved != PreparedHeaderTag())
    return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
  auto* found = reinterpret_cast<MixBuffer*>(header->lpNext);
  if (!Prepared().Contains(found) || found->header != header) return MMSYSERR_INVALPARAM;
  *buffer = found;
  return MMSYSERR_NOERROR;
}

MMRESULT PrepareBuffer(WAVEHDR* header, UINT size) {
  if (header == nullptr || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if ((header->dwFlags & WHDR_PREPARED) != 0) return MMSYSERR_ERROR;
  auto* buffer = new (std::nothrow) MixBuffer;
  if (buffer == nullptr) return MMSYSERR_NOMEM;
  buffer->header = header;
  buffer->data = reinterpret_cast<const std::uint8_t*>(header->lpData);
  LockPages(*header, true);
  Prepared().Add(buffer);
  header->reserved = PreparedHeaderTag();
  header->lpNext = reinterpret_cast<WAVEHDR*>(buffer);
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT UnprepareBuffer(WAVEHDR* header, UINT size) {
  MixBuffer* buffer = nullptr;
  const MMRESULT found = FindPreparedBuffer(header, size, &buffer);
  if (found != MMSYSERR_NOERROR) return found;
  if ((header->dwFlags & WHDR_INQUEUE) != 0 || buffer->queued) return WAVERR_STILLPLAYING;
  LockPages(*header, false);
  Prepared().Remove(buffer);
  delete buffer;
  header->lpNext = nullptr;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

}  // namespace vorlak::audio::mixer
