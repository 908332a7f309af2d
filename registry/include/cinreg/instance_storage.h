// For component files: each instance's own state, an object the component
// makes when the instance opens and the registry keeps as the instance's
// storage until it closes. registry is the entry the registry handed the
// component file (null until it has).
#pragma once

#include <atomic>
#include <cstdint>

#include "cinreg/registry_calls.h"

namespace cinreg {

// The registry's answer to the call; kCinBadComponent before the file has
// its entry.
inline std::int32_t CallRegistry(const std::atomic<CinEntryProc>& registry, std::int16_t selector, void* args) {
  const CinEntryProc entry = registry.load();
  return entry != nullptr ? entry(kCinRegistry, selector, args) : kCinBadComponent;
}

// Hands state, made for a new instance, to the registry as its storage:
// noMemory when it could not be made (state null); the state is deleted
// again when the registry refuses it.
template <class State>
std::int32_t KeepInstanceStorage(const std::atomic<CinEntryProc>& registry, ComponentInstance instance, State* state,
                                 std::int32_t noMemory) {
  if (state == nullptr) return noMemory;
  CinStorageArgs storage{instance, reinterpret_cast<std::uintptr_t>(state)};
  const std::int32_t result = CallRegistry(registry, kCMgrSetInstanceStorage, &storage);
  if (result != 0) delete state;
  return result;
}

// Deletes a closing instance's state.
template <class State>
std::int32_t DeleteInstanceStorage(const std::atomic<CinEntryProc>& registry, ComponentInstance instance) {
  CinStorageArgs storage{instance, 0};
  CallRegistry(registry, kCMgrGetInstanceStorage, &storage);
  delete reinterpret_cast<State*>(storage.storage);
  return 0;
}

}  // namespace cinreg
