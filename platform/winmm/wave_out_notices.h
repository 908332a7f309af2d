// The messages wave streams send to their callbacks (WOM_OPEN, WOM_DONE,
// WOM_CLOSE). Streams post them from wherever they are rendered; one thread
// of the layer delivers them in order, so no mixing thread ever waits on a
// caller's callback.
#pragma once

#include <vector>

#include "win/winmm.h"

namespace platform::winmm {

struct WaveNotice {
  LPWAVECALLBACK callback = nullptr;
  HWAVEOUT handle = nullptr;
  UINT message = 0;
  DWORD_PTR instance = 0;
  DWORD_PTR param1 = 0;
};

// Queues the notice for the callback thread; never waits.
void PostWaveNotice(const WaveNotice& notice);

// Delivers `notices` on the calling thread, after the handle's notices still
// queued (taken over and delivered here first) and after the one of the
// handle the callback thread may be delivering at this moment. Used where
// the caller may free what the notices point at once the call returns.
void DeliverWaveNoticesNow(HWAVEOUT handle, std::vector<WaveNotice> notices);

}  // namespace platform::winmm
