// When the calling thread last found its message queue empty, and whether
// the look whose hooks run may yield.
//
// A look (PeekMessageA) reads the clock to see which timers are due. A run
// loop that finds nothing and goes idle right after may take that reading as
// the time instead of reading the clock again.
#pragma once

#include <cstdint>

extern "C" {
#pragma GCC visibility push(default)
// The timeGetTime reading of the calling thread's last PeekMessageA that
// found nothing (read again when the look went on to answer another
// program's question); 0 before the first.
std::uint32_t platformQueueLookTime();
// 0 while the WH_GETMESSAGE hooks run for a look made with PM_NOYIELD on the
// calling thread, else 1. Such a look comes from a caller that must not have
// the thread's other work run inside it (a library clearing its own
// wake-ups under its lock): a hook then leaves its idle work, and any switch
// to another cooperative thread, for the next look.
int platformQueueLookMayYield();
#pragma GCC visibility pop
}
