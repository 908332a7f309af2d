// The data-handler instances open through the library, in opening order:
// the movie task gives each of them a turn. One list per process, guarded
// by the library's lock (every change and every walk runs inside it).
#pragma once

#include <cstddef>
#include <vector>

#include "cinreg/component_abi.h"

namespace cincore {

class OpenHandlerList {
 public:
  // False when the list cannot grow.
  bool Add(ComponentInstance instance);
  void Remove(ComponentInstance instance);
  void Clear() { instances_.clear(); }
  // A copy to walk: a handler's turn may open or close instances.
  std::vector<ComponentInstance> Snapshot() const { return instances_; }
  std::size_t count() const { return instances_.size(); }

 private:
  std::vector<ComponentInstance> instances_;
};

OpenHandlerList& OpenHandlers();

}  // namespace cincore
