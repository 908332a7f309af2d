// The console's line as the cluster draws it: the one-line text overlay
// under the view.
#pragma once

#include <memory>

#include "cluster/console.h"

namespace game {

std::unique_ptr<ConsoleLine> MakeConsoleLine(ACluster& cluster);

}  // namespace game
