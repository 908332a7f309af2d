// STILL TO COME: music output is not in the library yet. Until it is, the
// first use starts nothing for it. This goes when the routine it stands for
// arrives.
#include "library_services.h"

namespace cincore {

bool StartMusicOutput() { return true; }

}  // namespace cincore
