// STILL TO COME: sound and music output are not in the library yet. Until
// they are, the first use starts nothing for them. Each of these goes when
// the routine it stands for arrives.
#include "library_services.h"

namespace cincore {

bool StartSoundOutput() { return true; }
bool StartMusicOutput() { return true; }

}  // namespace cincore
