/*
 * Keeps the process's open data-handler instances in a vector, reached through OpenHandlers as a
 * function-local static created on first use.
 */
#include "datahandler/open_handler_list.h"

#include <algorithm>
#include <new>

namespace cincore {

// bad_alloc becomes false and leaves the list as it was.
bool OpenHandlerList::Add(ComponentInstance instance) {
  try {
    instances_.push_back(instance);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void OpenHandlerList::Remove(ComponentInstance instance) {
  const auto found = std::find(instances_.begin(), instances_.end(), instance);
  if (found != instances_.end()) instances_.erase(found);
}

OpenHandlerList& OpenHandlers() {
  static OpenHandlerList list;
  return list;
}

}  // namespace cincore
