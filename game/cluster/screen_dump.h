// The debug console's screen dump: the game's frame as shown, written as
// "<stack><card index>.bmp" (a 16-bit BMP) into the program folder.
#pragma once

#include <string>

namespace game {

class ACluster;

// The file written; empty when there is no cluster, stack or card, or the
// capture or the file cannot be made (nothing is reported).
std::string DumpScreenToBitmap(ACluster& cluster);

}  // namespace game
