/*
 * The one part a test leaves unmade lives in a function-local static. While it is empty, every
 * part is made.
 */
#include "cluster/cluster_parts.h"

namespace game {
namespace {

std::optional<ClusterPart>& UnmadePart() {
  static std::optional<ClusterPart> part;
  return part;
}

}  // namespace

bool IsClusterPartLeftUnmade(ClusterPart part) { return UnmadePart() == part; }

namespace test_hooks {

void LeaveClusterPartUnmade(std::optional<ClusterPart> part) { UnmadePart() = part; }

}  // namespace test_hooks
}  // namespace game
