// The built-in "DSOUND" module: its devices are the wave devices, each
// named by a GUID of ours that carries its index.
#include <new>

#include "common/trace.h"
#include "dsound/direct_sound.h"
#include "kernel/modules/builtin_modules.h"
#include "winmm/wave_out_devices.h"

namespace {

// The device GUIDs differ only in Data1: device i's GUID is this one with i added there.
constexpr GUID kDeviceGuidBase{0x56534400, 0x7F2A, 0x4C1E, {0x9D, 0x3B, 0x56, 0x45, 0x4C, 0x4D, 0x4F, 0x52}};

// Pure and repeatable, so enumeration and DirectSoundCreate derive the same GUID for the same
// index.
GUID DeviceGuid(UINT index) {
  GUID guid = kDeviceGuidBase;
  guid.Data1 += index;
  return guid;
}

// The wave device a GUID names, or false.
bool DeviceOfGuid(const GUID& guid, UINT* index) {
  // Only indices below the current device count are tried, so a GUID naming a device that is no
  // longer present finds nothing.
  const UINT count = waveOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    if (guid == DeviceGuid(i)) {
      *index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// A null device means wave device 0; a non-null GUID must name a present device or the call
// answers DSERR_NODRIVER.
extern "C" HRESULT DirectSoundCreate(GUID* device, LPDIRECTSOUND* directSound, IUnknown* outer) {
  if (directSound == nullptr) return DSERR_INVALIDPARAM;
  *directSound = nullptr;
  if (outer != nullptr) return DSERR_NOAGGREGATION;
  UINT index = 0;
  if (device != nullptr && !DeviceOfGuid(*device, &index)) return DSERR_NODRIVER;
  platform::audio::AudioOutput* output = nullptr;
  // The wave device's own errors are narrowed: a device already taken becomes DSERR_ALLOCATED, and
  // every other failure becomes DSERR_NODRIVER.
  switch (platform::winmm::OutputOfWaveDevice(index, &output)) {
    case MMSYSERR_NOERROR:
      break;
    case MMSYSERR_ALLOCATED:
      return DSERR_ALLOCATED;
    default:
      return DSERR_NODRIVER;
  }
  auto* made = new (std::nothrow) platform::dsound::DirectSound(*output);
  if (made == nullptr) return DSERR_OUTOFMEMORY;
  *directSound = made;
  VELMOR_TRACE_AT(platform::trace::kAudio, "DirectSound %p open on device %u", static_cast<void*>(made), index);
  return DS_OK;
}

extern "C" HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context) {
  if (callback == nullptr) return DSERR_INVALIDPARAM;
  // The primary driver comes first with a null GUID; a callback that returns false there stops the
  // walk with DS_OK.
  if (!callback(nullptr, "Primary Sound Driver", "", context)) return DS_OK;
  const UINT count = waveOutGetNumDevs();
  for (UINT i = 0; i < count; ++i) {
    WAVEOUTCAPSA caps{};
    // A device whose caps cannot be read is skipped, but the devices after it keep their
    // index-based GUIDs.
    if (waveOutGetDevCapsA(i, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    // A local copy: its pointer is valid only during the callback, so a caller must copy the GUID
    // to keep it.
    GUID guid = DeviceGuid(i);
    if (!callback(&guid, caps.szPname, "DSOUND.DLL", context)) break;
  }
  return DS_OK;
}

namespace {

// Runs during static initialization, so the module's two exports can be found by name before any
// test loads it.
const bool kRegistered = [] {
  using platform::kernel::AsProc;
  platform::kernel::RegisterBuiltinModule("DSOUND", {
      {"DirectSoundCreate", AsProc(&DirectSoundCreate)},
      {"DirectSoundEnumerateA", AsProc(&DirectSoundEnumerateA)},
  });
  return true;
}();

}  // namespace
