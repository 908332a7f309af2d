/*
 * Routes the library's waveOut calls through a table of function pointers. The built-in table
 * forwards each call straight to winmm. A program may hand over its own complete table, which is
 * copied into a static. An atomic pointer chooses the table that every call reads.
 */
#include "sound/wave_out.h"

#include <atomic>

namespace cincore {
namespace {

HWAVEOUT Out(void* handle) { return static_cast<HWAVEOUT>(handle); }
WAVEHDR* Header(void* header) { return static_cast<WAVEHDR*>(header); }

// Captureless lambdas convert to plain function pointers and cast the untyped arguments to winmm's
// types. Their order must match the member order of CinWaveOutCalls, since the table is filled by
// aggregate initialization.
const CinWaveOutCalls kLayerCalls = {
    []() -> std::uint32_t { return waveOutGetNumDevs(); },
    [](std::uintptr_t device, void* caps, std::uint32_t size) -> std::uint32_t {
      return waveOutGetDevCapsA(device, static_cast<WAVEOUTCAPSA*>(caps), size);
    },
    [](void** out, std::uint32_t device, const void* format, std::uintptr_t callback, std::uintptr_t instance,
       std::uint32_t flags) -> std::uint32_t {
      return waveOutOpen(reinterpret_cast<HWAVEOUT*>(out), device, static_cast<const WAVEFORMATEX*>(format), callback,
                         instance, flags);
    },
    [](void* out) -> std::uint32_t { return waveOutClose(Out(out)); },
    [](void* out, void* header, std::uint32_t size) -> std::uint32_t {
      return waveOutPrepareHeader(Out(out), Header(header), size);
    },
    [](void* out, void* header, std::uint32_t size) -> std::uint32_t {
      return waveOutUnprepareHeader(Out(out), Header(header), size);
    },
    [](void* out, void* header, std::uint32_t size) -> std::uint32_t {
      return waveOutWrite(Out(out), Header(header), size);
    },
    [](void* out) -> std::uint32_t { return waveOutPause(Out(out)); },
    [](void* out) -> std::uint32_t { return waveOutRestart(Out(out)); },
    [](void* out) -> std::uint32_t { return waveOutReset(Out(out)); },
    [](void* out, void* time, std::uint32_t size) -> std::uint32_t {
      return waveOutGetPosition(Out(out), static_cast<MMTIME*>(time), size);
    },
    [](void* out, std::uint32_t* volume) -> std::uint32_t { return waveOutGetVolume(Out(out), volume); },
    [](void* out, std::uint32_t volume) -> std::uint32_t { return waveOutSetVolume(Out(out), volume); },
};

// The program's table lives here once taken; the sound output reads the
// pointer, so a table is never changed in place while it is in use.
CinWaveOutCalls gProgramCalls{};
std::atomic<const CinWaveOutCalls*> gInUse{&kLayerCalls};

// All 13 calls must be present; a table missing any of them is refused.
bool Complete(const CinWaveOutCalls& calls) {
  return calls.getNumDevs != nullptr && calls.getDevCaps != nullptr && calls.open != nullptr &&
         calls.close != nullptr && calls.prepareHeader != nullptr && calls.unprepareHeader != nullptr &&
         calls.write != nullptr && calls.pause != nullptr && calls.restart != nullptr && calls.reset != nullptr &&
         calls.getPosition != nullptr && calls.getVolume != nullptr && calls.setVolume != nullptr;
}

}  // namespace

// The acquire load pairs with the release stores below, so a reader sees a table fully copied
// before the pointer to it was published.
const CinWaveOutCalls& WaveOut() { return *gInUse.load(std::memory_order_acquire); }

std::int32_t SetWaveOutCalls(const CinWaveOutCalls* calls) {
  if (calls == nullptr) {
    // A null table puts the built-in calls back, and that always succeeds.
    gInUse.store(&kLayerCalls, std::memory_order_release);
    return 1;
  }
  // An incomplete table leaves the table in use unchanged.
  if (!Complete(*calls)) return 0;
  // The pointer moves to the built-in table before the copy, so a call starting during the copy
  // uses the built-in calls rather than a half-written table.
  gInUse.store(&kLayerCalls, std::memory_order_release);
  gProgramCalls = *calls;
  gInUse.store(&gProgramCalls, std::memory_order_release);
  return 1;
}

}  // namespace cincore
