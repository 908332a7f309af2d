#include "open_objects.h"

#include "library_services.h"
#include "library_state.h"
#include "win/kernel.h"

namespace cincore {

void RegisterOpenObject(std::uint32_t value) {
  if (value == 0) return;
  auto& slots = Library().openObjects;
  const std::uint32_t thread = GetCurrentThreadId();
  OpenObject* target = nullptr;
  // The value's slot of this thread: every thread that enters has a marker
  // of its own.
  for (OpenObject& slot : slots) {
    if (slot.value == value && slot.ownerThread == thread) {
      target = &slot;
      break;
    }
  }
  if (target == nullptr) {
    for (OpenObject& slot : slots) {
      if (slot.value == 0) {
        target = &slot;
        break;
      }
    }
  }
  if (target != nullptr) *target = OpenObject{value, thread};
}

void UnregisterOpenObject(std::uint32_t value) {
  if (value == 0) return;
  for (OpenObject& slot : Library().openObjects) {
    if (slot.value == value) slot = OpenObject{};
  }
}

bool DisposeThreadObjects(std::uint32_t thread, bool removeMarkers) {
  auto& slots = Library().openObjects;
  for (OpenObject& slot : slots) {
    if (slot.value == 0 || slot.ownerThread != thread) continue;
    if ((slot.value & 3) == 0) {
      const std::uint32_t movie = slot.value;
      // Disposing a movie takes it out of the table itself; the slot is
      // freed here too, so a movie that cannot be disposed is not kept.
      slot = OpenObject{};
      DisposeOpenMovie(movie);
    } else if (removeMarkers) {
      slot = OpenObject{};
    }
  }
  for (const OpenObject& slot : slots) {
    if (slot.value != 0) return true;
  }
  return false;
}

}  // namespace cincore
