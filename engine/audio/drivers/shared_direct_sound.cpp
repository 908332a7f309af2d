#include "audio/drivers/shared_direct_sound.h"

#include <algorithm>
#include <list>
#include <memory>

#include "audio/drivers/activation_relay.h"
#include "audio/drivers/direct_sound_layer.h"
#include "os/os_core.h"

namespace vorlak::audio::drivers {
namespace {

std::list<std::unique_ptr<SharedDirectSound>>& SharedObjects() {
  // Never destroyed: a program that exits with a device still open releases
  // its objects from the mixer's own static state, after this would be gone.
  static auto* objects = new std::list<std::unique_ptr<SharedDirectSound>>;
  return *objects;
}

// While the library takes the window for its own, the window's class
// procedure is the window's current one, so that what the library makes of
// the class's procedure leads to the window's.
HRESULT SetExclusive(IDirectSound& object, HWND window) {
  const auto current = GetWindowLongPtrA(window, GWL_WNDPROC);
  const auto classProcedure = static_cast<LONG_PTR>(SetClassLongPtrA(window, GCL_WNDPROC, current));
  const HRESULT result = object.SetCooperativeLevel(window, DSSCL_EXCLUSIVE);
  SetClassLongPtrA(window, GCL_WNDPROC, classProcedure);
  return result;
}

std::unique_ptr<SharedDirectSound> Make(const DirectSoundLibrary& library, const GUID& device) {
  HWND focus = FocusWindowForDirectSound();
  if (focus == nullptr) return nullptr;
  auto shared = std::make_unique<SharedDirectSound>();
  shared->device = device;
  GUID wanted = device;
  if (FAILED(library.create(&wanted, shared->object.Receive(), nullptr))) return nullptr;
  if (FAILED(SetExclusive(*shared->object.get(), focus))) return nullptr;
  shared->caps.dwSize = sizeof shared->caps;
  if (FAILED(shared->object->GetCaps(&shared->caps))) return nullptr;
  const bool accepted =
      gOsSystemInfo.ntFlag != 0 || !library.certifiedDriversOnly || (shared->caps.dwFlags & DSCAPS_CERTIFIED) != 0;
  if (!accepted) return nullptr;
  DSBUFFERDESC primary{};
  primary.dwSize = sizeof primary;
  primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (FAILED(shared->object->CreateSoundBuffer(&primary, shared->primary.Receive(), nullptr))) return nullptr;
  return shared;
}

}  // namespace

SharedDirectSound* AcquireDirectSound(const GUID& device) {
  const DirectSoundLibrary* library = CurrentDirectSound();
  if (library == nullptr) return nullptr;
  auto& objects = SharedObjects();
  const auto found =
      std::find_if(objects.begin(), objects.end(), [&](const auto& shared) { return shared->device == device; });
  if (found != objects.end()) {
    ++(*found)->users;
    return found->get();
  }
  std::unique_ptr<SharedDirectSound> made = Make(*library, device);
  if (made == nullptr) return nullptr;
  made->users = 1;
  DirectSoundObjectMade();
  objects.push_back(std::move(made));
  return objects.back().get();
}

void ReleaseDirectSound(SharedDirectSound* shared) {
  if (shared == nullptr || --shared->users > 0) return;
  // The primary buffer goes before the object (the members' order).
  SharedObjects().remove_if([shared](const auto& each) { return each.get() == shared; });
  DirectSoundObjectGone();
}

}  // namespace vorlak::audio::drivers
