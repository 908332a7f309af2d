// The entry every component file's components share: opening an instance
// (its storage a new Component::Instance, made from the entry's instance
// arguments), closing it, what it can do, its version and the registry entry
// the file receives; every other selector goes to the component's own calls
// with the instance's state. A component supplies:
//   struct Instance;
//   static constexpr std::int32_t kVersion, kErrParameter, kErrNoMemory;
//   static bool Answers(std::int32_t selector);   its own selectors
//   static std::int32_t Call(Instance&, std::int16_t selector, void* args);
// Header only: each component file instantiates it for its own component.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "cinreg/instance_storage.h"
#include "cinreg/registry_calls.h"

namespace cinreg {

template <class Component>
class ComponentEntry {
 public:
  using Instance = typename Component::Instance;

  static void ReceiveRegistryEntry(CinEntryProc entry) { registry_ = entry; }

  // kInstanceArgs initialise each new instance (a component file declaring
  // several components tells them apart this way).
  template <auto... kInstanceArgs>
  static std::int32_t Entry(std::uint16_t, std::int16_t selector, std::uintptr_t target, void* args) {
    switch (selector) {
      case kCinOpen:
        return KeepInstanceStorage(registry_, static_cast<ComponentInstance>(target),
                                   new (std::nothrow) Instance(kInstanceArgs...), Component::kErrNoMemory);
      case kCinClose:
        return DeleteInstanceStorage<Instance>(registry_, static_cast<ComponentInstance>(target));
      case kCinCanDo:
        return args != nullptr && Answers(static_cast<const CinCanDoArgs*>(args)->selector) ? 1 : 0;
      case kCinVersion:
        return Component::kVersion;
      default:
        break;
    }
    auto* state = reinterpret_cast<Instance*>(target);
    if (state == nullptr) return Component::kErrParameter;
    return Component::Call(*state, selector, args);
  }

 private:
  static bool Answers(std::int32_t selector) {
    return selector == kCinOpen || selector == kCinClose || selector == kCinCanDo || selector == kCinVersion ||
           Component::Answers(selector);
  }

  static inline std::atomic<CinEntryProc> registry_{nullptr};
};

}  // namespace cinreg
