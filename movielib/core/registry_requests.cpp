/*
 * Asks the registry, through CallRegistry with one argument record per request, for the next
 * component after another matching a type and subtype, and for an instance of a component, turning
 * CIN_CORE_UNBOUND answers into 0.
 */
#include "registry_requests.h"

#include "cincore/core_calls.h"
#include "cinreg/registry_calls.h"
#include "own_binding.h"

namespace cincore {

ComponentId FindNextComponentOfType(ComponentId after, FourCharCode type, FourCharCode subtype) {
  ComponentDescriptor pattern{};
  pattern.type = type;
  pattern.subtype = subtype;
  CinFindNextArgs args{after, &pattern};
  const auto next = static_cast<ComponentId>(CallRegistry(kCinRegistry, kCMgrFindNext, &args));
  return static_cast<std::int32_t>(next) == CIN_CORE_UNBOUND ? 0 : next;
}

ComponentInstance OpenComponentInstance(ComponentId component) {
  CinComponentRef args{component};
  const auto instance = static_cast<ComponentInstance>(CallRegistry(kCinRegistry, kCMgrOpen, &args));
  return static_cast<std::int32_t>(instance) == CIN_CORE_UNBOUND ? 0 : instance;
}

}  // namespace cincore
