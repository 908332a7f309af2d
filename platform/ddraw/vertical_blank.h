// The vertical blank of the emulated display: it begins every 1/60 s on the
// layer's clock and lasts one millisecond, whether or not a real screen
// shows the windows.
#pragma once

#include <cstdint>

namespace platform::ddraw {

bool InVerticalBlank(std::uint32_t nowMs);
// The first millisecond at or after nowMs when a blank begins.
std::uint32_t NextBlankStart(std::uint32_t nowMs);
// Returns once the layer's clock has reached deadlineMs (a manual clock
// must be advanced for that).
void WaitForClock(std::uint32_t deadlineMs);

}  // namespace platform::ddraw
