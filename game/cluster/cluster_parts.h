// The managers the cluster makes at Init, each of which may come out not
// made (its memory ran out): Init then reports which one and fails. Tests
// leave one of them unmade on purpose.
#pragma once

#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace game {

enum class ClusterPart { kDisplay, kSound, kParser, kMovies, kState, kInventory };

bool IsClusterPartLeftUnmade(ClusterPart part);

// The part made with its constructor's arguments, or null when it could not
// be. What the constructor throws goes on to the caller.
template <class Part, class... Args>
std::unique_ptr<Part> MakeClusterPart(ClusterPart part, Args&&... args) {
  if (IsClusterPartLeftUnmade(part)) return nullptr;
  return std::unique_ptr<Part>(new (std::nothrow) Part(std::forward<Args>(args)...));
}

namespace test_hooks {

// From now on the cluster's Init finds that part not made; nullopt makes
// every part again.
void LeaveClusterPartUnmade(std::optional<ClusterPart> part);

}  // namespace test_hooks
}  // namespace game
