// When the calling thread last found its message queue empty.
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
#pragma GCC visibility pop
}
